// BIFF8 fonts, number formats and cell formats (FONT, FORMAT and XF records),
// read into the model and written from it.
#include <cmath>

#include "formats/biff/xlsbiff8.h"
#include "model/dozColors.h"
#include "model/dozUtils.h"
#include "runtime/StrUtils.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// Translates fonts, number formats and cell formats between their BIFF8 record bytes and the
// workbook model, in both directions. The XF record is the centre: it refers to a font and a
// number format by index and packs alignment, borders and fill into bit fields, which ReadXF takes
// apart and WriteXF builds with the same shifts and masks. The small code tables at the top serve
// this pair, so a change to one direction needs the matching change in the other. In the model a
// property counts only when its flag is in UsedFormattingFields; reading sets these flags and
// writing mostly obeys them.
uint8_t RotationCode(TsTextRotation ARotation) {
  switch (ARotation) {
    case rt90DegreeClockwiseRotation:
      return 180;
    case rt90DegreeCounterClockwiseRotation:
      return 90;
    case rtStacked:
      return 255;
    default:
      return 0;
  }
}

// Reverse of RotationCode. An angle the model has no value for, such as code 45, becomes
// horizontal text.
TsTextRotation RotationOfCode(uint8_t ACode) {
  switch (ACode) {
    case 180:
      return rt90DegreeClockwiseRotation;
    case 90:
      return rt90DegreeCounterClockwiseRotation;
    case 255:
      return rtStacked;
    default:
      return trHorizontal;
  }
}

// Line codes 1 .. 13 are the line styles in order; a damaged code counts as thin.
TsLineStyle LineStyleOfCode(uint32_t ACode) {
  return ACode >= 1 && ACode <= 13 ? static_cast<TsLineStyle>(ACode - 1) : lsThin;
}

// Palette indexes fill 0 to 63; a higher value in the seven-bit field names no palette entry and
// gives colour 0.
TsColor BorderColorOfIndex(uint32_t AIndex) {
  return AIndex < 64 ? SetAsPaletteIndex(static_cast<int32_t>(AIndex)) : 0;
}

}  // namespace

// ---------------------------------------------------------------- reading

void TsSpreadBIFF8Reader::ReadFONT(TsBIFFRecordReader& R) {
  auto font = std::make_unique<TsFont>();
  ReadFontFields(R, *font);
  // The length byte counts characters, not bytes, and stands directly after the fixed font fields,
  // so ReadFontFields has to run first.
  const uint32_t length = R.Byte();
  TsRichTextParams runs;
  font->FontName = UTF16ToUTF8(ReadWideStringWithRuns(R, length, runs));
  AddFileFont(std::move(font));
}

void TsSpreadBIFF8Reader::ReadFORMAT(TsBIFFRecordReader& R) {
  const uint32_t index = R.Word();
  // Index 0 is left as it is: the record is dropped before its text is read.
  if (index == 0) return;
  SetFileNumFormat(index, ReadWideStringWithLength(R, false));
}

void TsSpreadBIFF8Reader::ReadXF(TsBIFFRecordReader& R) {
  // The fixed body of 20 bytes is fetched at once and then addressed by offset. WriteXF uses the
  // same offsets plus 4, because its array starts with the record header.
  const uint8_t* b = R.Bytes(20);
  const uint16_t fontIndex = LoadWordLE(b);
  const uint16_t formatIndex = LoadWordLE(b + 2);
  const uint16_t typeProt = LoadWordLE(b + 4);
  const uint8_t align = b[6];
  const uint8_t rotation = b[7];
  const uint8_t order = b[8];
  const uint32_t border1 = LoadDWordLE(b + 10);
  const uint32_t border2 = LoadDWordLE(b + 14);
  const uint16_t fill = LoadWordLE(b + 18);

  TsCellFormat fmt;
  // Defaults go in first, since the steps below only touch what the record really sets.
  InitFormatRecord(fmt);

  ApplyXFNumberFormat(fmt, formatIndex);

  // The low three bits hold the horizontal code. The flag is set only when the lookup accepts the
  // code, so an unknown one leaves the alignment unused.
  if (HorAlignmentOfCode(align & 0x07, 8, fmt.HorAlignment)) fmt.UsedFormattingFields.Include(uffHorAlign);
  fmt.VertAlignment = VertAlignmentOfCode((align >> 4) & 0x07);
  if (fmt.VertAlignment != vaDefault) fmt.UsedFormattingFields.Include(uffVertAlign);
  if (align & 0x08) fmt.UsedFormattingFields.Include(uffWordWrap);

  // The top two bits give the reading direction. Value 3 has no counterpart in the model and
  // leaves the default, while 0 is stored but not flagged as used.
  const uint8_t bidi = (order >> 6) & 0x03;
  if (bidi <= 2) fmt.BiDiMode = static_cast<TsBiDiMode>(bidi);
  if (bidi != 0 && bidi <= 2) fmt.UsedFormattingFields.Include(uffBiDi);

  fmt.TextRotation = RotationOfCode(rotation);
  if (fmt.TextRotation != trHorizontal) fmt.UsedFormattingFields.Include(uffTextRotation);

  struct TLine {
    TsCellBorder Border;
    uint32_t Code;
  };
  // The low 16 bits of border1 hold four line codes of four bits each. With 0x0021, west gets code
  // 1 and east code 2, while north and south have none.
  const TLine lines[] = {{cbWest, border1 & 0x0F},
                         {cbEast, (border1 >> 4) & 0x0F},
                         {cbNorth, (border1 >> 8) & 0x0F},
                         {cbSouth, (border1 >> 12) & 0x0F}};
  for (const TLine& line : lines) {
    // Code 0 means no line, so the side stays out of the Border set; LineStyleOfCode would turn it
    // into a thin line.
    if (line.Code == 0) continue;
    fmt.Border.Include(line.Border);
    fmt.BorderStyles[line.Border].LineStyle = LineStyleOfCode(line.Code);
    fmt.UsedFormattingFields.Include(uffBorder);
  }
  // The file has one line code for both diagonals; the two top bits of border1 tell which of them
  // is drawn.
  const uint32_t diagonal = (border2 >> 21) & 0x0F;
  if (diagonal != 0) {
    fmt.BorderStyles[cbDiagUp].LineStyle = LineStyleOfCode(diagonal);
    fmt.BorderStyles[cbDiagDown].LineStyle = LineStyleOfCode(diagonal);
    if (border1 & 0x80000000u) fmt.Border.Include(cbDiagUp);
    if (border1 & 0x40000000u) fmt.Border.Include(cbDiagDown);
    fmt.UsedFormattingFields.Include(uffBorder);
  }
  // Colours are read for sides without a line too, but they do not set uffBorder. They sit in
  // seven-bit fields that run on from border1 into border2.
  fmt.BorderStyles[cbWest].Color = BorderColorOfIndex((border1 >> 16) & 0x7F);
  fmt.BorderStyles[cbEast].Color = BorderColorOfIndex((border1 >> 23) & 0x7F);
  fmt.BorderStyles[cbNorth].Color = BorderColorOfIndex(border2 & 0x7F);
  fmt.BorderStyles[cbSouth].Color = BorderColorOfIndex((border2 >> 7) & 0x7F);
  fmt.BorderStyles[cbDiagUp].Color = BorderColorOfIndex((border2 >> 14) & 0x7F);
  fmt.BorderStyles[cbDiagDown].Color = fmt.BorderStyles[cbDiagUp].Color;

  TsFillStyle style;
  // When the pattern code yields no style, the background keeps its initial value and is not
  // marked as used.
  if (FillStyleOfPatternCode(static_cast<uint8_t>((border2 >> 26) & 0x3F), style)) {
    // The two colour indexes share one word, seven bits each. From 64 up they name no palette
    // colour: the pattern colour becomes 0 and the background transparent.
    const uint32_t pattern = fill & 0x7F;
    const uint32_t background = (fill >> 7) & 0x7F;
    fmt.Background.Style = style;
    fmt.Background.FgColor = pattern < 64 ? SetAsPaletteIndex(static_cast<int32_t>(pattern)) : 0;
    fmt.Background.BgColor =
        background < 64 ? SetAsPaletteIndex(static_cast<int32_t>(background)) : scTransparent;
    fmt.UsedFormattingFields.Include(uffBackground);
  }

  ApplyXFProtection(fmt, typeProt);

  AddXF(fmt, fontIndex);
}

// ---------------------------------------------------------------- writing

void TsSpreadBIFF8Writer::WriteFonts(TStream& AStream) {
  for (int32_t i = 0; i < FWorkbook->GetFontCount(); ++i) {
    // An empty font slot gets no record.
    if (!FWorkbook->GetFont(i)) continue;
    const TsFont writable = WritableFont(*FWorkbook->GetFont(i));
    const TsFont* font = &writable;
    TsBIFFRecordBuffer rec(ridFont);
    AppendFontFields(rec, *font);
    // The length byte holds at most 255 characters; the name is cut there.
    const std::u16string name = UTF8ToUTF16(font->FontName);
    const std::u16string_view written = std::u16string_view(name).substr(0, 255);
    // The byte 1 after the length announces 16-bit characters. A name of 5 characters is written
    // as 5, 1 and then 10 bytes.
    rec.Byte(static_cast<uint8_t>(written.size())).Byte(1).UTF16(written);
    rec.WriteTo(AStream);
  }
}

void TsSpreadBIFF8Writer::WriteFORMAT(TStream& AStream, const std::string& AFormatText,
                                      int32_t AFormatIndex) {
  const std::u16string text = UTF8ToUTF16(AFormatText);
  // The length field is a word here, yet the text is still cut at 255 UTF-16 units; the count is
  // taken after the cut so that both agree.
  const std::u16string_view written = std::u16string_view(text).substr(0, 255);
  TsBIFFRecordBuffer rec(ridFormat);
  rec.Word(static_cast<uint16_t>(AFormatIndex)).Word(static_cast<uint16_t>(written.size())).Byte(1);
  rec.UTF16(written).WriteTo(AStream);
}

// Writes one XF record. A null AFormat is allowed and gives font 0, number format 0, no borders
// and no fill.
void TsSpreadBIFF8Writer::WriteXF(TStream& AStream, const TsCellFormat* AFormat, uint16_t AXFTypeProt) {
  uint16_t fontIndex = 0;
  uint16_t formatIndex = 0;
  const uint16_t typeProt = XFTypeProtection(AFormat, AXFTypeProt);
  // Vertical code 2 in bits 4 to 6. It holds only for a null format, because a given one assigns
  // align anew.
  uint8_t align = 0x20;
  uint8_t rotation = 0;
  uint8_t order = 0;
  uint32_t border1 = 0;
  uint32_t border2 = 0;
  uint16_t fill = 0;
  if (AFormat) {
    const TsUsedFormattingFields used = AFormat->UsedFormattingFields;
    fontIndex = XFFontIndex(*AFormat);
    formatIndex = XFNumFormatIndex(*AFormat);
    align = used.Contains(uffHorAlign) ? HorAlignmentCode(AFormat->HorAlignment, 8) : 0;
    // Written without asking for uffVertAlign, unlike the other alignment fields.
    align |= VertAlignmentCode(AFormat->VertAlignment) << 4;
    if (used.Contains(uffWordWrap)) align |= 0x08;
    if (used.Contains(uffTextRotation)) rotation = RotationCode(AFormat->TextRotation);
    if (used.Contains(uffBiDi)) order = static_cast<uint8_t>(AFormat->BiDiMode << 6);
    if (used.Contains(uffBorder)) {
      const TsCellBorderStyles& s = AFormat->BorderStyles;
      auto line = [&](TsCellBorder ABorder) -> uint32_t {
        // Styles count from 0 and file codes from 1, so style 0 is written as 1. That leaves 0
        // free to mean a side without a line.
        return AFormat->Border.Contains(ABorder) ? (s[ABorder].LineStyle + 1u) & 0x0F : 0;
      };
      border1 = (uint32_t{PaletteIndexOfColor(s[cbWest].Color)} & 0x7F) << 16 |
                (uint32_t{PaletteIndexOfColor(s[cbEast].Color)} & 0x7F) << 23;
      border1 |= line(cbWest) | line(cbEast) << 4 | line(cbNorth) << 8 | line(cbSouth) << 12;
      if (AFormat->Border.Contains(cbDiagDown)) border1 |= 0x40000000u;
      if (AFormat->Border.Contains(cbDiagUp)) border1 |= 0x80000000u;
      border2 = (uint32_t{PaletteIndexOfColor(s[cbNorth].Color)} & 0x7F) |
                (uint32_t{PaletteIndexOfColor(s[cbSouth].Color)} & 0x7F) << 7 |
                (uint32_t{PaletteIndexOfColor(s[cbDiagUp].Color)} & 0x7F) << 14;
      // Both diagonals share one line style in the file: the up diagonal's.
      if (AFormat->Border.Contains(cbDiagUp) || AFormat->Border.Contains(cbDiagDown))
        border2 |= ((s[cbDiagUp].LineStyle + 1u) & 0x0F) << 21;
    }
    // The size check keeps a style beyond the table from reading past the end of FillPatternCodes.
    if (used.Contains(uffBackground) && AFormat->Background.Style < FillPatternCodes.size()) {
      border2 |= uint32_t{FillPatternCodes[AFormat->Background.Style]} << 26;
      const TsColor fg = AFormat->Background.FgColor;
      const TsColor bg = AFormat->Background.BgColor;
      // Transparent has no palette entry and is written as 64 for the pattern colour and 65 for
      // the background. With both transparent, fill is 64 + 65 * 128 = 0x20C0.
      const uint16_t fgIndex = fg == scTransparent ? 64 : PaletteIndexOfColor(fg);
      const uint16_t bgIndex = bg == scTransparent ? 65 : PaletteIndexOfColor(bg);
      fill = static_cast<uint16_t>((fgIndex & 0x7F) | (bgIndex & 0x7F) << 7);
    }
  }
  // Four header bytes (record id and body size 20) and the body. The array is not cleared, so each
  // of its bytes has to be stored below.
  uint8_t rec[24];
  StoreWordLE(rec, ridXF);
  StoreWordLE(rec + 2, 20);
  StoreWordLE(rec + 4, fontIndex);
  StoreWordLE(rec + 6, formatIndex);
  StoreWordLE(rec + 8, typeProt);
  rec[10] = align;
  rec[11] = rotation;
  rec[12] = order;
  // Body offset 9, which ReadXF does not look at; it is the same in each XF record.
  rec[13] = 0x3F;
  StoreDWordLE(rec + 14, border1);
  StoreDWordLE(rec + 18, border2);
  StoreWordLE(rec + 22, fill);
  AStream.WriteBuffer(rec, sizeof(rec));
}

}  // namespace celvane
