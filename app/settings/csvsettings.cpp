/*
 * Moves a TsCSVParams record to and from one section of an INI document, and guesses which
 * delimiter a text sample uses. Writing and reading share key names and value kinds, so a change
 * on one side needs the same change on the other. The guess goes from DetectCSVFileDelimiter,
 * which takes the start of a file, to DetectCSVDelimiter, which has CountFields count the
 * candidates line by line. The candidate whose count repeats on the most lines wins.
 */
#include "app/settings/csvsettings.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

#include "runtime/StrUtils.h"
#include "runtime/StringList.h"

namespace celvane {

namespace {

constexpr const char* kSection = "CSVParams";
// CountFields also uses this size to tell a whole text from a cut-off one: a shorter sample has
// reached its end.
constexpr size_t kSampleSize = 65536;
constexpr size_t kSampleLines = 50;
// A candidate's position is its index in the count arrays, and on a full tie the earlier one wins.
constexpr std::array<char, 5> Candidates{',', ';', '\t', '|', ':'};

// Characters go in by their codes: a TAB or a blank would not survive the file's trimming.
void WriteChar(TIniDocument& AIni, const char* AKey, char AValue) {
  // The cast keeps bytes above 127 from becoming negative numbers where char is signed.
  AIni.WriteInteger(kSection, AKey, static_cast<unsigned char>(AValue));
}

void ReadChar(const TIniDocument& AIni, const char* AKey, char& AValue) {
  const int32_t code = AIni.ReadInteger(kSection, AKey, static_cast<unsigned char>(AValue));
  // Code 9 sets a TAB, while 300 or -1 leaves AValue as it was. Code 0 is accepted, so a caller
  // that needs a real character must check for it.
  if (code >= 0 && code < 128) AValue = char(code);
}

template <size_t N>
void WriteNames(TIniDocument& AIni, const char* AKey, const std::array<std::string, N>& ANames) {
  TStringList list;
  for (const std::string& name : ANames) list.Add(name);
  AIni.WriteString(kSection, AKey, list.CommaText());
}

template <size_t N>
void ReadNames(const TIniDocument& AIni, const char* AKey, std::array<std::string, N>& ANames) {
  if (!AIni.ValueExists(kSection, AKey)) return;
  TStringList list;
  list.SetCommaText(AIni.ReadString(kSection, AKey, ""));
  // The array is replaced whole or not at all, since a list of another length could not be matched
  // to its places.
  if (list.Count() != int32_t(N)) return;
  for (size_t i = 0; i < N; ++i) ANames[i] = list[int32_t(i)];
}

void ReadText(const TIniDocument& AIni, const char* AKey, std::string& AValue) {
  AValue = AIni.ReadString(kSection, AKey, AValue);
}

// Field counts of the first lines of ASample per candidate; a cut-off last line is left out.
std::vector<std::array<int, Candidates.size()>> CountFields(std::string_view ASample, char AQuote) {
  std::vector<std::array<int, Candidates.size()>> lines;
  std::array<int, Candidates.size()> counts{};
  bool quoted = false;
  bool any = false;
  for (const char c : ASample) {
    // A doubled quote inside a quoted field toggles twice and so leaves the state unchanged.
    if (AQuote != '\0' && c == AQuote) quoted = !quoted;
    // Delimiters and line breaks within quotes are skipped, so a quoted field spanning two lines
    // stays part of one line.
    if (quoted) continue;
    if (c == '\n' || c == '\r') {
      // Blank lines are not recorded. In a CR LF pair the CR ends the line and the LF then finds
      // nothing to add.
      if (any) lines.push_back(counts);
      if (lines.size() >= kSampleLines) return lines;
      counts = {};
      any = false;
      continue;
    }
    any = true;
    for (size_t i = 0; i < Candidates.size(); ++i)
      if (c == Candidates[i]) ++counts[i];
  }
  // A sample of full size probably stops inside a line, whose low count would mislead the vote. It
  // is used only when there is no other line.
  if (any && (lines.empty() || ASample.size() < kSampleSize)) lines.push_back(counts);
  return lines;
}

}  // namespace

void WriteCSVSettings(TIniDocument& AIni, const TsCSVParams& AParams) {
  const TFormatSettings& fs = AParams.FormatSettings;
  AIni.WriteInteger(kSection, "LineEnding", AParams.LineEnding);
  WriteChar(AIni, "Delimiter", AParams.Delimiter);
  WriteChar(AIni, "QuoteChar", AParams.QuoteChar);
  AIni.WriteString(kSection, "Encoding", AParams.Encoding);
  AIni.WriteBool(kSection, "DetectContentType", AParams.DetectContentType);
  AIni.WriteBool(kSection, "AutoDetectNumberFormat", AParams.AutoDetectNumberFormat);
  AIni.WriteString(kSection, "NumberFormat", AParams.NumberFormat);
  WriteChar(AIni, "DecimalSeparator", fs.DecimalSeparator);
  WriteChar(AIni, "ThousandSeparator", fs.ThousandSeparator);
  AIni.WriteString(kSection, "CurrencyString", fs.CurrencyString);
  AIni.WriteString(kSection, "LongDateFormat", fs.LongDateFormat);
  AIni.WriteString(kSection, "ShortDateFormat", fs.ShortDateFormat);
  WriteChar(AIni, "DateSeparator", fs.DateSeparator);
  AIni.WriteString(kSection, "LongTimeFormat", fs.LongTimeFormat);
  AIni.WriteString(kSection, "ShortTimeFormat", fs.ShortTimeFormat);
  WriteChar(AIni, "TimeSeparator", fs.TimeSeparator);
  WriteNames(AIni, "LongMonthNames", fs.LongMonthNames);
  WriteNames(AIni, "ShortMonthNames", fs.ShortMonthNames);
  WriteNames(AIni, "LongDayNames", fs.LongDayNames);
  WriteNames(AIni, "ShortDayNames", fs.ShortDayNames);
  AIni.WriteString(kSection, "TrueText", AParams.TrueText);
  AIni.WriteString(kSection, "FalseText", AParams.FalseText);
}

void ReadCSVSettings(const TIniDocument& AIni, TsCSVParams& AParams) {
  TFormatSettings& fs = AParams.FormatSettings;
  const int32_t lineEnding = AIni.ReadInteger(kSection, "LineEnding", AParams.LineEnding);
  // A number outside 0 to 3 is ignored and the present line ending stays.
  if (lineEnding >= 0 && lineEnding <= 3) AParams.LineEnding = lineEnding;
  ReadChar(AIni, "Delimiter", AParams.Delimiter);
  // A file delimited by nothing cannot be read back.
  if (AParams.Delimiter == '\0') AParams.Delimiter = ';';
  // Unlike the delimiter, 0 is kept here; CountFields takes a quote of 0 as no quoting.
  ReadChar(AIni, "QuoteChar", AParams.QuoteChar);
  ReadText(AIni, "Encoding", AParams.Encoding);
  AParams.DetectContentType = AIni.ReadBool(kSection, "DetectContentType", AParams.DetectContentType);
  AParams.AutoDetectNumberFormat =
      AIni.ReadBool(kSection, "AutoDetectNumberFormat", AParams.AutoDetectNumberFormat);
  ReadText(AIni, "NumberFormat", AParams.NumberFormat);
  ReadChar(AIni, "DecimalSeparator", fs.DecimalSeparator);
  ReadChar(AIni, "ThousandSeparator", fs.ThousandSeparator);
  ReadText(AIni, "CurrencyString", fs.CurrencyString);
  ReadText(AIni, "LongDateFormat", fs.LongDateFormat);
  ReadText(AIni, "ShortDateFormat", fs.ShortDateFormat);
  ReadChar(AIni, "DateSeparator", fs.DateSeparator);
  ReadText(AIni, "LongTimeFormat", fs.LongTimeFormat);
  ReadText(AIni, "ShortTimeFormat", fs.ShortTimeFormat);
  ReadChar(AIni, "TimeSeparator", fs.TimeSeparator);
  ReadNames(AIni, "LongMonthNames", fs.LongMonthNames);
  ReadNames(AIni, "ShortMonthNames", fs.ShortMonthNames);
  ReadNames(AIni, "LongDayNames", fs.LongDayNames);
  ReadNames(AIni, "ShortDayNames", fs.ShortDayNames);
  ReadText(AIni, "TrueText", AParams.TrueText);
  ReadText(AIni, "FalseText", AParams.FalseText);
}

char DetectCSVDelimiter(std::string_view ASample, char AQuote) {
  const auto lines = CountFields(ASample, AQuote);
  char best = '\0';
  size_t bestAgreeing = 0;
  int bestCount = 0;
  for (size_t i = 0; i < Candidates.size(); ++i) {
    // The count most lines share, and how many share it.
    std::vector<int> counts;
    // Lines without this candidate have no vote, so a title line above the table does not count
    // against it.
    for (const auto& line : lines)
      if (line[i] > 0) counts.push_back(line[i]);
    if (counts.empty()) continue;
    std::sort(counts.begin(), counts.end());
    size_t agreeing = 0;
    int count = 0;
    for (size_t a = 0; a < counts.size();) {
      size_t b = a;
      while (b < counts.size() && counts[b] == counts[a]) ++b;
      // Sorting has put equal counts side by side. For 1, 1, 3, 3 both runs have length 2, and the
      // strict comparison keeps the first, with count 1.
      if (b - a > agreeing) {
        agreeing = b - a;
        count = counts[a];
      }
      a = b;
    }
    // Agreement goes before frequency: a semicolon found once on each of 10 lines beats a comma
    // found 4 times on each of 6. Only equal agreement lets the higher count decide.
    if (agreeing > bestAgreeing || (agreeing == bestAgreeing && count > bestCount)) {
      best = Candidates[i];
      bestAgreeing = agreeing;
      bestCount = count;
    }
  }
  return best;
}

char DetectCSVFileDelimiter(const std::string& AFileName, char AQuote) {
  const std::string ext = LowerCase(std::filesystem::path(AFileName).extension().string());
  if (ext != ".csv" && ext != ".txt") return '\0';
  std::ifstream file(AFileName, std::ios::binary);
  if (!file) return '\0';
  std::string sample(kSampleSize, '\0');
  file.read(sample.data(), std::streamsize(sample.size()));
  // A short file fills only part of the buffer. Without the cut, the zero bytes would remain and
  // the size would make CountFields treat the last line as cut off.
  sample.resize(size_t(file.gcount()));
  return DetectCSVDelimiter(sample, AQuote);
}

}  // namespace celvane
