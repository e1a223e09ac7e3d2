/*
 * Provides a complete text format that tests can register like a real spreadsheet format. The
 * writer walks the worksheets and emits a sheet line followed by lines for the selection, the
 * active cell and the cells; the reader applies each line to the sheet named last, so order
 * matters. Both take their tag from the same template argument, which keeps what one writes
 * acceptable to the other. Reader attempts go into one list shared by all tags, so tests can see
 * which readers were tried.
 */
#pragma once
// A small line format for the tests of the reader/writer framework: the first
// line is a tag, then one tab-separated record per line ("sheet", "sel",
// "active", "n", "s", "b", "e", "d", "blank", "f", "comment"). Readers and
// writers of several tags stand for different formats.
#include <charconv>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "model/dozReaderWriter.h"
#include "model/roDadovedirad.h"

namespace celvane::testing {

// Every reader attempt of the line formats, as "<tag>" in call order.
inline std::vector<std::string>& ReadAttempts() {
  // A static inside an inline function is one object for the whole program, so entries pile up
  // across tests until a caller clears them.
  static std::vector<std::string> attempts;
  return attempts;
}

// The message of what AAction raises.
inline std::string RaisedMessage(const std::function<void()>& AAction) {
  // Only exceptions derived from std::exception become text; others pass through to the caller.
  try {
    AAction();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(nothing raised)";
}

// to_chars without a precision gives the shortest text that reads back as the same double, for
// example 0.1 as "0.1". It adds no terminating zero, hence the end pointer in the result.
inline std::string NumText(double AValue) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof(buf), AValue);
  return std::string(buf, res.ptr);
}

// Keeps empty fields: n tabs give n + 1 parts, and an empty line gives one empty part. The result
// is therefore never empty, and ReadLine may use P[0] unchecked.
inline std::vector<std::string> SplitTabs(const std::string& ALine) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t tab = ALine.find('\t', start);
    parts.push_back(ALine.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return parts;
    start = tab + 1;
  }
}

struct TagA {
  static constexpr const char* Tag = "LINES-A";
};
struct TagB {
  static constexpr const char* Tag = "LINES-B";
};

template <typename TTag>
class TLineReader : public TsCustomSpreadReader {
 public:
  using TsCustomSpreadReader::TsCustomSpreadReader;

  static constexpr bool kContentIdentifies = true;
  // Compares just the leading bytes with the tag; a stream shorter than the tag does not match.
  // The position is put back to 0 either way, so the next user starts at the beginning.
  static bool CheckFileFormat(TStream& AStream) {
    const size_t len = std::strlen(TTag::Tag);
    std::string head(len, '\0');
    AStream.SetPosition(0);
    const bool ok = AStream.Read(head.data(), static_cast<int64_t>(len)) == static_cast<int64_t>(len) &&
                    head == TTag::Tag;
    AStream.SetPosition(0);
    return ok;
  }

  void ReadFromStrings(TStringList& AStrings, TsStreamParams) override {
    // Recorded before the tag is checked, so an attempt that fails right away is listed too.
    ReadAttempts().push_back(TTag::Tag);
    if (AStrings.Count() == 0 || AStrings[0] != TTag::Tag) throw ERoDadovediradReader("not a line file");
    for (int32_t i = 1; i < AStrings.Count(); ++i) ReadLine(i, SplitTabs(AStrings[i]));
  }

  // Cells arrive as text through ReadLine, which leaves these stream callbacks with nothing to do.
  void ReadBlank(TStream&) override {}
  void ReadBool(TStream&) override {}
  void ReadFormula(TStream&) override {}
  void ReadLabel(TStream&) override {}
  void ReadNumber(TStream&) override {}

 private:
  // The whole field has to be a decimal number that fits 32 bits: "12" passes, while "", "-1" and
  // "12x" raise the malformed line error. A missing field raises std::out_of_range from at()
  // instead.
  static uint32_t Index(const std::vector<std::string>& AParts, size_t AAt, int32_t ALine) {
    uint32_t value = 0;
    const std::string& s = AParts.at(AAt);
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
      throw ERoDadovediradReader(Format("Malformed line %d", ALine));
    return value;
  }
  // Counterpart of NumText: from_chars restores the exact double that to_chars wrote. Text without
  // a leading number leaves the 0.
  static double Number(const std::string& AText) {
    double value = 0;
    std::from_chars(AText.data(), AText.data() + AText.size(), value);
    return value;
  }

  void ReadLine(int32_t ALine, const std::vector<std::string>& P) {
    const std::string& kind = P[0];
    // Handled before the size check because a sheet line has only two fields. It also sets the
    // worksheet that the lines after it need.
    if (kind == "sheet") {
      FWorksheet = FWorkbook->AddWorksheet(P.at(1));
      return;
    }
    // Kind, row and column are the minimum for every other line, so an empty line is rejected here
    // as well. The number reported is the index in the string list, where the tag line is 0.
    if (!FWorksheet || P.size() < 3) throw ERoDadovediradReader(Format("Malformed line %d", ALine));
    const uint32_t r = Index(P, 1, ALine);
    const uint32_t c = Index(P, 2, ALine);
    if (kind == "sel") {
      FWorksheet->SetSelection(TsCellRangeArray{{r, c, Index(P, 3, ALine), Index(P, 4, ALine)}});
    } else if (kind == "active") {
      FWorksheet->SelectCell(r, c);
    } else if (kind == "n") {
      FWorksheet->WriteNumber(r, c, Number(P.at(3)));
    } else if (kind == "s") {
      FWorksheet->WriteText(r, c, P.at(3));
    } else if (kind == "b") {
      FWorksheet->WriteBoolValue(r, c, P.at(3) == "1");
    } else if (kind == "e") {
      FWorksheet->WriteErrorValue(r, c, static_cast<TsErrorValue>(Index(P, 3, ALine)));
    } else if (kind == "d") {
      FWorksheet->WriteDateTime(r, c, Number(P.at(3)));
    } else if (kind == "blank") {
      FWorksheet->WriteBlank(r, c);
    } else if (kind == "f") {
      FWorksheet->WriteFormulaAt(r, c, P.at(3));
    } else if (kind == "comment") {
      FWorksheet->WriteCommentAt(r, c, P.at(3));
    } else {
      throw ERoDadovediradReader(Format("Malformed line %d", ALine));
    }
  }
};

template <typename TTag>
class TLineWriter : public TsCustomSpreadWriter {
 public:
  using TsCustomSpreadWriter::TsCustomSpreadWriter;

  void WriteToStream(TStream& AStream, TsStreamParams) override {
    Line(AStream, TTag::Tag);
    for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
      // WriteComment and WriteFormula fetch their texts through this field, so it must point to
      // the sheet whose cells are being written.
      FWorksheet = FWorkbook->GetWorksheetByIndex(i);
      Line(AStream, "sheet\t" + FWorksheet->Name());
      for (const TsCellRange& r : FWorksheet->GetSelection())
        Line(AStream, "sel\t" + Pos(r.Row1, r.Col1) + "\t" + Pos(r.Row2, r.Col2));
      // NoRowCol marks a sheet without an active cell, and such a sheet gets no "active" line.
      if (FWorksheet->ActiveCellRow() != NoRowCol)
        Line(AStream, "active\t" + Pos(FWorksheet->ActiveCellRow(), FWorksheet->ActiveCellCol()));
      WriteCellsToStream(AStream, FWorksheet->Cells());
    }
  }

  void WriteBlank(TStream& S, uint32_t R, uint32_t C, PCell) override { Line(S, "blank\t" + Pos(R, C)); }
  void WriteBool(TStream& S, uint32_t R, uint32_t C, bool V, PCell) override {
    Line(S, "b\t" + Pos(R, C) + (V ? "\t1" : "\t0"));
  }
  void WriteComment(TStream& S, PCell ACell) override {
    Line(S, "comment\t" + Pos(ACell->Row, ACell->Col) + "\t" + FWorksheet->ReadComment(ACell));
  }
  void WriteDateTime(TStream& S, uint32_t R, uint32_t C, double V, PCell) override {
    Line(S, "d\t" + Pos(R, C) + "\t" + NumText(V));
  }
  void WriteError(TStream& S, uint32_t R, uint32_t C, TsErrorValue V, PCell) override {
    // Errors travel as the number of the enum value, which the reader casts back.
    Line(S, "e\t" + Pos(R, C) + "\t" + std::to_string(static_cast<int>(V)));
  }
  void WriteFormula(TStream& S, uint32_t R, uint32_t C, PCell ACell) override {
    Line(S, "f\t" + Pos(R, C) + "\t" + FWorksheet->ReadFormula(ACell));
  }
  void WriteLabel(TStream& S, uint32_t R, uint32_t C, std::string_view V, PCell) override {
    // The text goes out as it is. Tabs and line breaks separate fields and records, so test texts
    // must not contain them.
    Line(S, "s\t" + Pos(R, C) + "\t" + std::string(V));
  }
  void WriteNumber(TStream& S, uint32_t R, uint32_t C, double V, PCell) override {
    Line(S, "n\t" + Pos(R, C) + "\t" + NumText(V));
  }

 private:
  // Gives row, then column, the order ReadLine expects: row 3, column 1 fills two fields, 3 and 1.
  static std::string Pos(uint32_t R, uint32_t C) { return std::to_string(R) + "\t" + std::to_string(C); }
  static void Line(TStream& S, const std::string& AText) { S.WriteString(AText + "\n"); }
};

// Registers the line format of a tag for reading and writing.
template <typename TTag>
TsSpreadFormatID RegisterLineFormat(TsSpreadsheetFormat AFormat, const std::string& AName,
                                    const std::vector<std::string>& AExtensions) {
  // Reader and writer share one tag type here, so files of this format carry the tag its reader
  // checks. AName fills both name parameters.
  return RegisterSpreadFormat(AFormat, SpreadReaderClass<TLineReader<TTag>>(),
                              SpreadWriterClass<TLineWriter<TTag>>(), AName, AName, AExtensions);
}

}  // namespace celvane::testing
