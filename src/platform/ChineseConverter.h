#pragma once
// Chinese script conversion through OpenCC, phrase by phrase, for text that is shown (the search
// keys use the one-character tables of HanTables instead, which are many times faster).

#include <QString>

class ChineseConverter {
 public:
  enum Kind { SimplifiedToTaiwan };  // OpenCC's s2twp: Taiwan characters and phrases
  explicit ChineseConverter(Kind kind);
  ~ChineseConverter();
  ChineseConverter(const ChineseConverter&) = delete;
  ChineseConverter& operator=(const ChineseConverter&) = delete;

  // The converted text; the text as it is when OpenCC's data could not be opened.
  QString Convert(const QString& text) const;

 private:
  void* m_handle = nullptr;  // opencc_t
};
