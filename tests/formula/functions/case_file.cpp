/*
 * Turns the text files of formula cases into a set of cases and table cells. ReadFormulaCaseFiles
 * passes each file to ReadFormulaCases, which goes line by line: a table header opens a new list
 * of cells, a cells line is cut into tokens, turned into values and spread over its range, and a
 * case line is split at its arrow. The helpers report bad input by throwing, and the line loop
 * turns the exception into a case with a Fault, so reading goes on with the next line.
 */
#include "tests/formula/functions/case_file.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "runtime/StrUtils.h"
#include "runtime/Utf8.h"

namespace celvane::functest {

namespace {

std::string Unescape(std::string_view AText) {
  std::string out;
  for (size_t i = 0; i < AText.size(); ++i) {
    if (AText.compare(i, 3, "\\u{") == 0) {
      const size_t close = AText.find('}', i);
      if (close == std::string_view::npos) throw std::runtime_error("\\u{ without }");
      const std::string hex(AText.substr(i + 3, close - i - 3));
      char* end = nullptr;
      const unsigned long code = std::strtoul(hex.c_str(), &end, 16);
      if (hex.empty() || *end != '\0') throw std::runtime_error("no code point in \\u{" + hex + "}");
      out += UnicodeToUTF8(static_cast<uint32_t>(code));
      // Stops on the closing brace; the loop's own step then moves past it.
      i = close;
    } else {
      out += AText[i];
    }
  }
  return out;
}

// Where " => " stands outside the formula's texts ("" is a quote inside one).
size_t FindArrow(std::string_view ALine) {
  bool inText = false;
  for (size_t i = 0; i < ALine.size(); ++i) {
    // A doubled quote flips the flag twice and so leaves it as it was. In IF(A1="a => b",1) => 1
    // the first arrow falls inside a text and the second is returned.
    if (ALine[i] == '"') inText = !inText;
    if (!inText && ALine.compare(i, 4, " => ") == 0) return i;
  }
  return std::string_view::npos;
}

// The value tokens of a cells line: quoted texts ("" for a quote) and words between blanks.
std::vector<std::string> Tokens(std::string_view AText) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < AText.size()) {
    if (AText[i] == ' ') {
      ++i;
      continue;
    }
    std::string token;
    if (AText[i] == '"') {
      // The opening quote stays in the token as a mark and the closing one is dropped. Values can
      // thus tell the text "TRUE" from the boolean TRUE, and even an empty text gives a token that
      // is not empty.
      token += '"';
      for (++i;; ++i) {
        if (i >= AText.size()) throw std::runtime_error("a text without its closing quote");
        if (AText[i] == '"') {
          if (i + 1 < AText.size() && AText[i + 1] == '"') {
            token += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        token += AText[i];
      }
    } else {
      while (i < AText.size() && AText[i] != ' ') token += AText[i++];
    }
    tokens.push_back(token);
  }
  return tokens;
}

double Number(const std::string& AText) {
  char* end = nullptr;
  const double value = std::strtod(AText.c_str(), &end);
  // The whole text has to be used up, so "seven" and "1x" throw instead of counting as 0 and 1.
  if (AText.empty() || *end != '\0') throw std::runtime_error("not a value: " + AText);
  return value;
}

// The values of the tokens, runs like 1..3000 spelt out.
std::vector<TCaseCell> Values(const std::vector<std::string>& ATokens) {
  // The order of the checks matters: quoted texts come first so that their content is never taken
  // for a keyword, a date or a run, and plain numbers come last, where anything unknown throws.
  // Tokens never yields an empty token, which token[0] relies on.
  std::vector<TCaseCell> values;
  for (const std::string& token : ATokens) {
    TCaseCell value;
    if (token[0] == '"') {
      value.Type = cctUTF8String;
      value.Text = Unescape(token.substr(1));
    } else if (token == "TRUE" || token == "FALSE") {
      value.Type = cctBool;
      value.Bool = token == "TRUE";
    } else if (token == "empty") {
      value.Type = cctEmpty;
    } else if (token.rfind("date(", 0) == 0 && token.back() == ')') {
      value.Type = cctDateTime;
      // Six characters are not part of the number: the five of "date(" and the closing bracket.
      // For date(2.5) three of nine remain.
      value.Number = Number(token.substr(5, token.size() - 6));
    } else if (const size_t dots = token.find(".."); dots != std::string::npos) {
      const double first = Number(token.substr(0, dots));
      const double last = Number(token.substr(dots + 2));
      const double step = last >= first ? 1 : -1;
      // Both ends are included and the run may go down: 1..3 gives 1, 2, 3 and 3..1 gives 3, 2, 1.
      for (double v = first; step > 0 ? v <= last : v >= last; v += step) {
        value.Type = cctNumber;
        value.Number = v;
        values.push_back(value);
      }
      // The run has already stored its values; going on to the common push_back would add the last
      // one twice.
      continue;
    } else if (TryStrToErrorValue(token, value.Error) && value.Error != errOK) {
      // A token that converts to errOK does not get here but is tried as a number.
      value.Type = cctError;
    } else {
      value.Type = cctNumber;
      value.Number = Number(token);
    }
    values.push_back(value);
  }
  return values;
}

// "cells Sheet2!A1:B3 = values": the cells of the range, row by row, one value each.
void ReadCells(std::string_view ALine, std::vector<TCaseCell>& ACells) {
  const size_t equals = ALine.find(" = ");
  if (equals == std::string_view::npos) throw std::runtime_error("a cells line without \" = \"");
  std::string range = Trim(ALine.substr(0, equals));
  std::string sheet = "Sheet1";
  if (const size_t bang = range.find('!'); bang != std::string::npos) {
    sheet = range.substr(0, bang);
    range = range.substr(bang + 1);
  }
  uint32_t row1, col1, row2, col2;
  if (ParseCellString(range, row1, col1)) {
    row2 = row1;
    col2 = col1;
  } else if (!ParseCellRangeString(range, row1, col1, row2, col2)) {
    throw std::runtime_error("not a cell or range: " + range);
  }
  const std::vector<TCaseCell> values = Values(Tokens(ALine.substr(equals + 3)));
  // Both corners are included, so B2:C3 needs 2 * 2 = 4 values. The check comes before the first
  // cell is stored, so a refused line leaves the table's cells untouched.
  const size_t count = size_t{row2 - row1 + 1} * (col2 - col1 + 1);
  if (values.size() != count)
    throw std::runtime_error(std::to_string(values.size()) + " values for " + std::to_string(count) +
                             " cells");
  size_t next = 0;
  for (uint32_t r = row1; r <= row2; ++r)
    for (uint32_t c = col1; c <= col2; ++c) {
      TCaseCell cell = values[next++];
      cell.Sheet = sheet;
      cell.Row = r;
      cell.Col = c;
      ACells.push_back(std::move(cell));
    }
}

}  // namespace

void ReadFormulaCases(const std::string& AText, const std::string& AName, TFormulaCaseSet& ASet) {
  std::istringstream in(AText);
  std::string raw;
  int lineNo = 0;
  std::string table;
  while (std::getline(in, raw)) {
    ++lineNo;
    const std::string line = Trim(raw);
    // Filled before anything can throw, so that a faulty line still carries its table and its
    // place in the file.
    TFormulaCase place;
    place.Where = AName + ":" + std::to_string(lineNo);
    place.Table = table;
    try {
      if (line.empty() || line[0] == '#') continue;
      if (line.front() == '[' && line.back() == ']') {
        // The name and the new list change together, so TableCells.back() belongs to the current
        // table. A name used twice opens two separate lists.
        table = line.substr(1, line.size() - 2);
        ASet.TableCells.emplace_back();
        continue;
      }
      // Also keeps back() below from being called on an empty list.
      if (table.empty()) throw std::runtime_error("a line before the first [table]");
      if (line.rfind("cells ", 0) == 0) {
        ReadCells(std::string_view(line).substr(6), ASet.TableCells.back());
        continue;
      }
      const size_t arrow = FindArrow(line);
      if (arrow == std::string::npos) throw std::runtime_error("neither a case (\" => \") nor cells");
      // Unescaping comes after the split and the trimming, so an escaped blank at either end
      // survives and an escaped quote does not disturb the search for the arrow.
      place.Formula = Unescape(Trim(line.substr(0, arrow)));
      place.Expected = Unescape(Trim(line.substr(arrow + 4)));
      // An index, not a copy: cells lines that follow the case in the same table belong to it as
      // well.
      place.Cells = ASet.TableCells.size() - 1;
      ASet.Cases.push_back(place);
    } catch (const std::exception& e) {
      // The other fields may be unset here, and Cells is still 0, so Fault has to be looked at
      // before they are used.
      place.Fault = e.what();
      ASet.Cases.push_back(place);
    }
  }
}

std::string CaseName(const TFormulaCase& ACase) {
  // Operators in words, so that A1>2 and A1<2 keep names of their own.
  static const std::map<char, std::string> words = {
      {'>', "gt"}, {'<', "lt"},  {'=', "eq"},  {'+', "plus"}, {'-', "minus"}, {'*', "times"},
      {'/', "by"}, {'&', "and"}, {'^', "pow"}, {'%', "pct"},  {'.', "p"}};
  // The underscore after the table name also ensures that back() has a character to look at. In
  // table T, ABS(-3.5) becomes T_ABS_minus_3_p_5: separators never double, and those at the end
  // are removed.
  std::string name = ACase.Table + "_";
  const auto separate = [&name] {
    if (name.back() != '_') name += '_';
  };
  // A line without a formula is named after its place, so t.txt:2 gives T_t_p_txt_2.
  for (char c : ACase.Formula.empty() ? ACase.Where : ACase.Formula) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    } else if (const auto word = words.find(c); word != words.end()) {
      separate();
      name += word->second;
      separate();
    } else {
      separate();
    }
  }
  while (name.size() > 1 && name.back() == '_') name.pop_back();
  return name;
}

TFormulaCaseSet ReadFormulaCaseFiles(const std::string& ADir) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(ADir))
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  // A directory is listed in no particular order; sorting keeps the order of the cases the same
  // everywhere.
  std::sort(files.begin(), files.end());
  TFormulaCaseSet set;
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The files share one set, so cell indexes run on from file to file, but a table name does not
    // carry over: each file needs its own header.
    ReadFormulaCases(text.str(), path.filename().string(), set);
  }
  return set;
}

}  // namespace celvane::functest
