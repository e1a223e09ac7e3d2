// Cell comments of BIFF8: each is a text-box shape of the sheet's drawing
// (MSODRAWING), an OBJ of the note kind, a TXO with its text and runs in
// CONTINUE records, and a NOTE that ties it to its cell and author. The
// drawing group of the workbook globals (MSODRAWINGGROUP) numbers the shapes
// of every sheet's drawing.
#include <algorithm>

#include "formats/biff/xlsbiff8.h"
#include "model/dozClasses.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// Shape ids come in clusters of 1024; a drawing's first id starts its first cluster.
constexpr uint32_t kShapesPerCluster = 1024;
// The text a TXO counts in one word; a CONTINUE holds its characters after a flag byte.
constexpr size_t kMaxNoteChars = 0x7FFF;
constexpr size_t kCharsPerContinue = (MaxBIFFRecordBody - 1) / 2;

// An OfficeArt record header: version and instance in one word, type, length.
void ArtHeader(TsBIFFRecordBuffer& ARec, uint16_t AVersion, uint16_t AInstance, uint16_t AType,
               uint32_t ALength) {
  ARec.Word(static_cast<uint16_t>(AVersion | (AInstance << 4))).Word(AType).DWord(ALength);
}

// The note's shape: its FSP, FOPT, anchor and client data, up to (and the
// container's length counting) the client text box of the second MSODRAWING.
constexpr uint32_t kOptCount = 5;
constexpr uint32_t kNoteShapeBody = (8 + 8) + (8 + 6 * kOptCount) + (8 + 18) + 8 + 8;
constexpr uint32_t kGroupShapeBody = (8 + 16) + (8 + 8);

void WriteNoteShape(TsBIFFRecordBuffer& ARec, uint32_t AShapeId, const TsComment& AComment) {
  ArtHeader(ARec, 0xF, 0, 0xF004, kNoteShapeBody);
  ArtHeader(ARec, 2, 202, 0xF00A, 8);  // a text box
  ARec.DWord(AShapeId).DWord(0x0A00);  // it has an anchor and a shape type
  ArtHeader(ARec, 3, kOptCount, 0xF00B, 6 * kOptCount);
  ARec.Word(0x0080).DWord(0);           // text id
  ARec.Word(0x0181).DWord(0x08000050);  // fill: the tooltip background of the system
  ARec.Word(0x01BF).DWord(0x00100010);  // filled
  ARec.Word(0x01C0).DWord(0x08000051);  // line: the tooltip text colour
  ARec.Word(0x03BF).DWord(0x00020002);  // hidden until the cell is pointed at
  // Excel's size of a new note: two columns and four rows, right of its cell and a row above it.
  const auto col = static_cast<uint16_t>(std::min<uint32_t>(AComment.Col + 1, BIFFMaxCol));
  const auto row = static_cast<uint16_t>(AComment.Row > 0 ? AComment.Row - 1 : 0);
  ArtHeader(ARec, 0, 0, 0xF010, 18);
  ARec.Word(0x0003).Word(col).Word(15).Word(row).Word(10);
  ARec.Word(static_cast<uint16_t>(std::min<uint32_t>(col + 2u, BIFFMaxCol))).Word(15);
  ARec.Word(static_cast<uint16_t>(std::min<uint32_t>(row + 4u, BIFFMaxRow))).Word(4);
  ArtHeader(ARec, 0, 0, 0xF011, 0);
}

void WriteNoteObj(TStream& AStream, uint16_t AObjId) {
  TsBIFFRecordBuffer rec(ridObj);
  rec.Word(0x0015).Word(18).Word(0x0019).Word(AObjId).Word(0x4011).Zeros(12);  // common part, note kind
  rec.Word(0x000D).Word(22).Zeros(22);                                         // the note's own part
  rec.Word(0x0000).Word(0);
  rec.WriteTo(AStream);
}

void WriteNoteText(TStream& AStream, std::u16string_view AText) {
  TsBIFFRecordBuffer txo(ridTxo);
  // Left and top aligned, text locked; no rotation; 16 bytes of runs; no formula.
  txo.Word(0x0212).Word(0).Zeros(6).Word(static_cast<uint16_t>(AText.size()));
  txo.Word(AText.empty() ? 0 : 16).Word(0).Word(0);
  txo.WriteTo(AStream);
  if (AText.empty()) return;
  for (size_t start = 0; start < AText.size(); start += kCharsPerContinue) {
    TsBIFFRecordBuffer part(ridContinue);
    part.Byte(1).UTF16(AText.substr(start, kCharsPerContinue)).WriteTo(AStream);
  }
  TsBIFFRecordBuffer runs(ridContinue);
  runs.Word(0).Word(0).Zeros(4).Word(static_cast<uint16_t>(AText.size())).Word(0).Zeros(4);
  runs.WriteTo(AStream);
}

}  // namespace

std::vector<const TsComment*> TsSpreadBIFF8Writer::NotesOf(const TsWorksheet* ASheet) const {
  std::vector<const TsComment*> notes;
  for (const TsComment* comment : ASheet->Comments().GetEnumerator())
    if (InsideLimits(comment->Row, comment->Col)) notes.push_back(comment);
  return notes;
}

void TsSpreadBIFF8Writer::CollectDrawings() {
  FDrawings.clear();
  uint32_t cluster = 1;
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    const size_t count = NotesOf(FWorkbook->GetWorksheetByIndex(i)).size();
    if (count == 0) continue;
    TDrawing drawing;
    drawing.Sheet = i;
    drawing.Id = static_cast<uint32_t>(FDrawings.size() + 1);
    drawing.FirstShapeId = cluster * kShapesPerCluster;
    drawing.Shapes = static_cast<uint32_t>(count + 1);  // and the group that holds them
    cluster += (drawing.Shapes + kShapesPerCluster - 1) / kShapesPerCluster;
    FDrawings.push_back(drawing);
  }
}

void TsSpreadBIFF8Writer::WriteMsoDrawingGroup(TStream& AStream) {
  if (FDrawings.empty()) return;
  std::vector<std::pair<uint32_t, uint32_t>> clusters;  // drawing, ids used
  uint32_t shapes = 0;
  for (const TDrawing& d : FDrawings) {
    shapes += d.Shapes;
    for (uint32_t left = d.Shapes; left > 0; left -= std::min(left, kShapesPerCluster))
      clusters.emplace_back(d.Id, std::min(left, kShapesPerCluster));
  }
  const uint32_t dggLength = 16 + 8 * static_cast<uint32_t>(clusters.size());
  TsBIFFRecordBuffer rec(ridMsoDrawingGroup);
  ArtHeader(rec, 0xF, 0, 0xF000, 8 + dggLength);
  ArtHeader(rec, 0, 0, 0xF006, dggLength);
  const TDrawing& last = FDrawings.back();
  rec.DWord(last.FirstShapeId + last.Shapes).DWord(static_cast<uint32_t>(clusters.size()) + 1);
  rec.DWord(shapes).DWord(static_cast<uint32_t>(FDrawings.size()));
  for (const auto& [drawing, used] : clusters) rec.DWord(drawing).DWord(used);
  rec.WriteTo(AStream);
}

void TsSpreadBIFF8Writer::WriteNotes(TStream& AStream, TsWorksheet* ASheet) {
  const auto drawing = std::find_if(FDrawings.begin(), FDrawings.end(), [&](const TDrawing& ADrawing) {
    return FWorkbook->GetWorksheetByIndex(ADrawing.Sheet) == ASheet;
  });
  if (drawing == FDrawings.end()) return;
  const std::vector<const TsComment*> notes = NotesOf(ASheet);
  const auto count = static_cast<uint32_t>(notes.size());
  // The containers count what all MSODRAWING records of the sheet hold after their headers.
  const uint32_t groupLength = 8 + kGroupShapeBody + count * (8 + kNoteShapeBody);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t shapeId = drawing->FirstShapeId + 1 + i;
    TsBIFFRecordBuffer shape(ridMsoDrawing);
    if (i == 0) {
      ArtHeader(shape, 0xF, 0, 0xF002, (8 + 8) + (8 + groupLength));
      ArtHeader(shape, 0, static_cast<uint16_t>(drawing->Id), 0xF008, 8);
      shape.DWord(drawing->Shapes).DWord(shapeId + count - 1);
      ArtHeader(shape, 0xF, 0, 0xF003, groupLength);
      ArtHeader(shape, 0xF, 0, 0xF004, kGroupShapeBody);
      ArtHeader(shape, 1, 0, 0xF009, 16);
      shape.Zeros(16);
      ArtHeader(shape, 2, 0, 0xF00A, 8);
      shape.DWord(drawing->FirstShapeId).DWord(0x0005);  // the group of the sheet's shapes
    }
    WriteNoteShape(shape, shapeId, *notes[i]);
    shape.WriteTo(AStream);
    WriteNoteObj(AStream, static_cast<uint16_t>(i + 1));
    TsBIFFRecordBuffer textBox(ridMsoDrawing);
    ArtHeader(textBox, 0, 0, 0xF00D, 0);
    textBox.WriteTo(AStream);
    const std::u16string text = UTF8ToUTF16(notes[i]->Text);
    WriteNoteText(AStream, std::u16string_view(text).substr(0, kMaxNoteChars));
  }
  for (uint32_t i = 0; i < count; ++i) {
    const std::u16string author = UTF8ToUTF16(notes[i]->Author);
    const std::u16string_view written = std::u16string_view(author).substr(0, 255);
    TsBIFFRecordBuffer rec(ridNote);
    rec.Word(static_cast<uint16_t>(notes[i]->Row)).Word(static_cast<uint16_t>(notes[i]->Col));
    rec.Word(0).Word(static_cast<uint16_t>(i + 1));  // hidden, as the shape
    rec.Word(static_cast<uint16_t>(written.size())).Byte(1).UTF16(written).Byte(0);
    rec.WriteTo(AStream);
  }
}

}  // namespace celvane
