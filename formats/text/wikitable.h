#pragma once
// Wiki tables: a reader of pipe tables (one row per line, cells between "|")
// and a writer of MediaWiki table markup.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/dozReaderWriter.h"
#include "model/roDadovedirad.h"

namespace celvane {

struct TWikiTableToken {
  TsColor BackgroundColor = scNotDefined;
  bool HasBackground = false;
  bool Bold = false;
  std::string Value;
};

class TWikiTableTokenizer {
 public:
  explicit TWikiTableTokenizer(TsWorkbook* AWorkbook) : FWorkbook(AWorkbook) {}
  virtual ~TWikiTableTokenizer() = default;

  // The cells of one line. A line that does not start with "|" (after
  // blanks) raises ERoDadovediradReader "[TWikiTableTokenizer.TokenizeString] Wrong char!".
  void TokenizeString(std::string_view ALine);
  void Clear() { FTokens.clear(); }
  TWikiTableToken& AddToken(std::string AValue);
  const std::vector<TWikiTableToken>& Tokens() const { return FTokens; }

 private:
  TsWorkbook* FWorkbook;
  std::vector<TWikiTableToken> FTokens;
};

// A hostile file must not grow the sheet without bound.
constexpr uint32_t kWikiMaxRowCount = 1048576;
constexpr uint32_t kWikiMaxColCount = 16384;

class TsWikiTableReader : public TsCustomSpreadReader {
 public:
  using TsCustomSpreadReader::TsCustomSpreadReader;

  void ReadFromStrings(TStringList& AStrings, TsStreamParams AParams) override;

  void ReadBlank(TStream&) override {}
  void ReadBool(TStream&) override {}
  void ReadFormula(TStream&) override {}
  void ReadLabel(TStream&) override {}
  void ReadNumber(TStream&) override {}

  TsSpreadsheetFormat SubFormat = sfUser;

 protected:
  void ReadFromStrings_Pipes(TStringList& AStrings);
};

class TsWikiTable_PipesReader : public TsWikiTableReader {
 public:
  explicit TsWikiTable_PipesReader(TsWorkbook* AWorkbook) : TsWikiTableReader(AWorkbook) {
    SubFormat = sfWikiTable_Pipes;
  }
};

class TsWikiTableWriter : public TsCustomSpreadWriter {
 public:
  using TsCustomSpreadWriter::TsCustomSpreadWriter;

  void WriteToStrings(TStringList& AStrings, TsStreamParams AParams) override;

  TsSpreadsheetFormat SubFormat = sfUser;

 protected:
  void WriteBlank(TStream&, uint32_t, uint32_t, PCell) override {}
  void WriteBool(TStream&, uint32_t, uint32_t, bool, PCell) override {}
  void WriteDateTime(TStream&, uint32_t, uint32_t, double, PCell) override {}
  void WriteError(TStream&, uint32_t, uint32_t, TsErrorValue, PCell) override {}
  void WriteLabel(TStream&, uint32_t, uint32_t, std::string_view, PCell) override {}
  void WriteNumber(TStream&, uint32_t, uint32_t, double, PCell) override {}

  void WriteToStrings_WikiMedia(TStringList& AStrings);
  // The line that opens the table, with the sheet's grid lines and the default font.
  std::string TableStart(const TsWorksheet& ASheet) const;
  // The style attribute's text of a cell's format; ACellText takes the font's styles as tags.
  std::string CellStyle(const TsCellFormat& AFormat, PCell ACell, std::string& ACellText) const;
  std::string BorderAsStyle(TsCellBorder ASide, const TsCellBorderStyle& AStyle) const;
};

class TsWikiTable_WikiMediaWriter : public TsWikiTableWriter {
 public:
  explicit TsWikiTable_WikiMediaWriter(TsWorkbook* AWorkbook) : TsWikiTableWriter(AWorkbook) {
    SubFormat = sfWikiTable_WikiMedia;
  }
};

void RegisterWikiTableFormats();
TsSpreadFormatID WikiTablePipesFormatID();
TsSpreadFormatID WikiTableWikiMediaFormatID();

}  // namespace celvane
