[playlist]
NumberOfEntries=2
File1=a.mp3
Title1=x
File2=b.mp3
