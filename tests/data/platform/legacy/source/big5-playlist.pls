[playlist]
File1=周杰倫\晴天.mp3
Title1=周杰倫 - 晴天
File2=鄧麗君\月亮代表我的心.mp3
Title2=鄧麗君 - 月亮代表我的心
NumberOfEntries=2
Version=2
