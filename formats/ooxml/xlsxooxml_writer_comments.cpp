// Comments parts, the VML drawings of their notes and of header and footer
// images, and the relationships of the latter.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/ooxml/xlsxooxml.h"
#include "formats/ooxml/xlsxooxml_writer.h"
#include "formats/ooxml/xlsxooxml_writer_features.h"
#include "model/dozAddress.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"
#include "runtime/Streams.h"

namespace celvane {

namespace {

// Turns the notes and the header and footer images of a worksheet into package parts, and starts
// the drawing part for its pictures and charts. WriteSheetParts asks the predicates what the sheet
// holds and calls the writers in a fixed order. A note is written twice: its text and author go to
// the comments part, its box to a VML drawing. Images of headers and footers get a VML drawing
// with a relationships part beside it. Both kinds of VML drawing share the counters for shape id
// blocks and drawing numbers, so WriteVmlHead must run before the first NextShapeId of a drawing.
constexpr const char* kOnlyOneHeaderFooterImage = "Only one image per %s section allowed.";
constexpr const char* kIncorrectImagePosition = "Incorrect position of %%G code in %s";
// Shape ids are handed out in blocks of this size. Number 0 of a block stays free, so a block
// serves 1023 shapes: block 1 covers the ids 1025 to 2047.
constexpr int32_t kShapesPerBlock = 1024;

// The comments part and the notes' drawing both take their list from here, so both follow the
// worksheet's own order. The list holds pointers to the comments, not copies, and is meant for use
// while the worksheet stays unchanged.
std::vector<const TsComment*> SheetComments(const TsWorksheet* AWorksheet) {
  std::vector<const TsComment*> comments;
  for (const TsComment* comment : AWorksheet->Comments().GetEnumerator()) comments.push_back(comment);
  return comments;
}

void WriteVmlNamespaces(TXMLTextWriter& AOut) {
  AOut.StartElement("xml");
  AOut.Attribute("xmlns:v", kNsVML);
  AOut.Attribute("xmlns:o", kNsVMLOffice);
  AOut.Attribute("xmlns:x", kNsVMLExcel);
}

using TAttributes = std::initializer_list<std::pair<std::string_view, TsWriterText>>;

// Attributes whose values are this writer's own words and numbers, fit for an
// attribute as they are: they skip the escaping pass, which the dozen of them
// in each note would pay once per note. Texts from the workbook go through
// TXMLTextWriter::Attribute.
void FixedAttributes(TXMLTextWriter& AOut, TAttributes AAttributes) {
  // A value with a quotation mark, an ampersand or an angle bracket would break the markup here,
  // as nothing is escaped. The array behind the list lives only until the calling expression ends,
  // so a list belongs in the call and must not be stored.
  for (const auto& [name, value] : AAttributes) AOut.AttributeRaw(name, value);
}

// An element that holds fixed attributes only, in their order.
void FixedElement(TXMLTextWriter& AOut, std::string_view AName, TAttributes AAttributes) {
  AOut.StartElement(AName);
  FixedAttributes(AOut, AAttributes);
  AOut.EndElement();
}

// What AWrite writes, as a text of its own: a run of elements that every note
// repeats is built with the writer's calls once and appended to each.
template <typename F>
std::string FixedRun(F AWrite) {
  // The writer has to be flushed before the stream is read, or text it still holds would be
  // lacking. The result is markup, not text: whoever appends it with << must first close the start
  // tag of the surrounding element, or it would land among that element's attributes.
  TMemoryStream text;
  TXMLTextWriter out(text);
  AWrite(out);
  out.Flush();
  return text.DataString();
}

// The start of a shape type with its stroke: the id, the size of its
// coordinate space and its kind, then AAttributes in their order.
void StartShapeType(TXMLTextWriter& AOut, std::string_view AId, std::string_view AKind,
                    TAttributes AAttributes) {
  // The element stays open on return, since its children differ from kind to kind; the caller adds
  // them and ends it. Shapes refer to the type by "#" and this id.
  AOut.StartElement("v:shapetype");
  FixedAttributes(AOut,
                  {{"id", TsWriterText(AId)}, {"coordsize", "21600,21600"}, {"o:spt", TsWriterText(AKind)}});
  FixedAttributes(AOut, AAttributes);
  FixedElement(AOut, "v:stroke", {{"joinstyle", "miter"}});
}

}  // namespace

bool TsOOXMLFeatureWriter::WritesComments(const TsWorksheet* AWorksheet) const {
  return AWorksheet->Comments().Count() > 0;
}

// True does not promise that an image gets written: WriteHeaderFooterVmlDrawing may still reject
// each one, and then leaves a drawing without shapes and relationships without entries.
bool TsOOXMLFeatureWriter::WritesHeaderFooterImages(const TsWorksheet* AWorksheet) const {
  return AWorksheet->PageLayout().HasHeaderFooterImages();
}

// The notes' drawing comes before the one for headers and footers, so when a sheet has both, the
// notes take the lower drawing number and the lower shape ids.
void TsOOXMLFeatureWriter::WriteSheetParts(TsWorksheet* AWorksheet) {
  if (WritesComments(AWorksheet)) {
    WriteComments(AWorksheet);
    WriteCommentsVmlDrawing(AWorksheet);
  }
  if (WritesHeaderFooterImages(AWorksheet)) WriteHeaderFooterVmlDrawing(AWorksheet);
  if (WritesDrawing(AWorksheet)) {
    WriteDrawings(AWorksheet);
    WriteDrawingRels(AWorksheet);
  }
}

void TsOOXMLFeatureWriter::WriteComments(TsWorksheet* AWorksheet) {
  const std::vector<const TsComment*> comments = SheetComments(AWorksheet);
  TXMLTextWriter out(FWriter.SheetPartStream(TsSheetPartKind::Comments));
  out << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";
  out.StartElement("comments");
  out.Attribute("xmlns", kNsSpreadsheetML);
  // Each author once, in the order of their first comment; comments without one
  // share an empty author.
  std::vector<std::string> authors;
  // Maps an author to the position in authors, which is the number the file uses as authorId.
  std::unordered_map<std::string, int64_t> authorIndex;
  // Runs parallel to comments: entry i belongs to comment i.
  std::vector<int64_t> authorIds;
  authorIds.reserve(comments.size());
  for (const TsComment* comment : comments) {
    // The size is read before the author is appended, so it equals the position a new author will
    // take. For comments by A, B and A the table becomes A, B and the ids 0, 1, 0.
    const auto [at, added] = authorIndex.try_emplace(comment->Author, static_cast<int64_t>(authors.size()));
    if (added) authors.push_back(comment->Author);
    authorIds.push_back(at->second);
  }
  // Reached only for a sheet without comments, as one comment already adds an entry, even if its
  // author is empty.
  if (authors.empty()) authors.emplace_back();
  out.StartElement("authors");
  for (const std::string& author : authors) out.TextElement("author", author);
  out.EndElement();
  // The font settings are equal for each note, so they are built once, ahead of the loop.
  const std::string runLook = FixedRun([](TXMLTextWriter& AOut) {
    AOut.StartElement("rPr");
    FixedElement(AOut, "sz", {{"val", "9"}});
    FixedElement(AOut, "color", {{"rgb", "FF000000"}});
    FixedElement(AOut, "rFont", {{"val", "Arial"}});
    FixedElement(AOut, "charset", {{"val", "1"}});
    AOut.EndElement();
  });
  out.StartElement("commentList");
  for (size_t i = 0; i < comments.size(); ++i) {
    const TsComment* comment = comments[i];
    out.StartElement("comment");
    out.AttributeRaw("ref", TsWriterText(GetCellString(comment->Row, comment->Col)));
    out.AttributeInt("authorId", authorIds[i]);
    out.StartElement("text");
    out.StartElement("r");
    // The run's look is appended as raw markup, so the start tag of r has to be closed by hand
    // first.
    out.CloseStartTag();
    out << runLook;
    out.StartElement("t");
    // Without this a reader may drop blanks at the start and end of the text.
    out.AttributeRaw("xml:space", "preserve");
    // The text as the model holds it, carriage returns too; what XML cannot hold becomes "?".
    out.CloseStartTag();
    // Spreadsheet readers take a piece such as _x000D_ for an encoded character, so a text that
    // happens to contain one is escaped before it goes through the XML pass.
    out.AppendValidXMLText(EscapeUnderscoreHex(comment->Text));
    out.EndElement();
    out.EndElement();
    out.EndElement();
    out.EndElement();
  }
  out.EndElement();
  out.EndElement();
  out.Flush();
}

// Starts the drawing's root element and leaves it open for the caller. AShapeCount must be at
// least the number of NextShapeId calls that follow, because the blocks reserved here are all the
// drawing may use.
void TsOOXMLFeatureWriter::WriteVmlHead(TXMLTextWriter& AOut, int32_t AShapeCount) {
  // Each drawing takes blocks of shape ids of its own, so that no two shapes of
  // the package share an id, however many notes a sheet has.
  const int32_t blocks = std::max(1, (AShapeCount + kShapesPerBlock - 2) / (kShapesPerBlock - 1));
  std::string data;
  // Lists the reserved blocks for the id map: two blocks from 5 on give "5,6".
  for (int32_t i = 0; i < blocks; ++i) data += (i ? "," : "") + std::to_string(FNextShapeBlock + i);
  FShapeBlock = FNextShapeBlock;
  FShapeInBlock = 0;
  // Moves past the whole reservation at once, so the next drawing starts behind it even if this
  // one leaves ids over.
  FNextShapeBlock += blocks;
  WriteVmlNamespaces(AOut);
  AOut.StartElement("o:shapelayout");
  AOut.Attribute("v:ext", "edit");
  FixedElement(AOut, "o:idmap", {{"v:ext", "edit"}, {"data", TsWriterText(data)}});
  AOut.EndElement();
}

int32_t TsOOXMLFeatureWriter::NextShapeId() {
  // The block is used up after number 1023, and counting goes on in the next one. From block 1 the
  // ids run 1025 to 2047, then 2049; 2048 is left out.
  if (FShapeInBlock == kShapesPerBlock - 1) {
    ++FShapeBlock;
    FShapeInBlock = 0;
  }
  return kShapesPerBlock * FShapeBlock + ++FShapeInBlock;
}

void TsOOXMLFeatureWriter::WriteCommentsVmlDrawing(TsWorksheet* AWorksheet) {
  const std::vector<const TsComment*> comments = SheetComments(AWorksheet);
  TXMLTextWriter out(FWriter.AddVmlDrawingStream());
  // Kept in step with the streams requested from the writer, since WriteHeaderFooterVmlDrawing
  // uses this count to name the drawing its relationships belong to.
  ++FVmlDrawingCount;
  WriteVmlHead(out, static_cast<int32_t>(comments.size()));
  StartShapeType(out, "_x0000_t202", "202", {{"path", "m,l,21600r21600,l21600,xe"}});
  FixedElement(out, "v:path", {{"gradientshapeok", "t"}, {"o:connecttype", "rect"}});
  out.EndElement();
  // The box of a note and its behaviour are the same for every note.
  const std::string noteLook = FixedRun([](TXMLTextWriter& AOut) {
    FixedElement(AOut, "v:fill", {{"color2", "#ffffe1"}});
    FixedElement(AOut, "v:shadow", {{"on", "t"}, {"color", "black"}, {"obscured", "t"}});
    FixedElement(AOut, "v:path", {{"o:connecttype", "none"}});
    AOut.StartElement("v:textbox");
    AOut.AttributeRaw("style", "mso-direction-alt:auto");
    AOut.StartElement("div");
    AOut.AttributeRaw("style", "text-align:left");
    AOut.CloseStartTag();
    AOut.EndElement();
    AOut.EndElement();
  });
  // Kept apart from noteLook because these elements go inside x:ClientData, behind its start tag.
  const std::string noteFlags = FixedRun([](TXMLTextWriter& AOut) {
    AOut.TextElement("x:MoveWithCells", "");
    AOut.TextElement("x:SizeWithCells", "");
  });
  // Stacking order from 1 upwards: where boxes overlap, the later note lies on top.
  int32_t z = 0;
  for (const TsComment* comment : comments) {
    out << "\r\n";
    out.StartElement("v:shape");
    const std::string id = "_x0000_s" + std::to_string(NextShapeId());
    const std::string style =
        "position:absolute; width:108pt; height:52.5pt; z-index:" + std::to_string(++z) +
        "; visibility:hidden";
    FixedAttributes(out, {{"id", TsWriterText(id)},
                          {"type", "#_x0000_t202"},
                          {"style", TsWriterText(style)},
                          {"fillcolor", "#ffffe1"},
                          {"o:insetmode", "auto"}});
    out.CloseStartTag();
    out << noteLook;
    out.StartElement("x:ClientData");
    out.AttributeRaw("ObjectType", "Note");
    out.CloseStartTag();
    out << noteFlags;
    // The note's box: right of its cell, over four rows from the cell's.
    const uint32_t col = comment->Col, row = comment->Row;
    const auto number = [](uint32_t AValue, uint32_t AAdd) {
      return std::to_string(uint64_t{AValue} + AAdd);
    };
    out.TextElement("x:Anchor", number(col, 1) + ", 15, " + number(row, 0) + ", 10, " + number(col, 3) +
                                    ", 15, " + number(row, 4) + ", 4");
    out.TextElement("x:AutoFill", "False");
    // Zero-based, unlike the A1 reference in the comments part; the two must name the same cell
    // for box and text to meet.
    out.TextElement("x:Row", std::to_string(row));
    out.TextElement("x:Column", std::to_string(col));
    out.EndElement();
    out.EndElement();
  }
  out.EndElement();
  out.Flush();
}

// Works in two passes: first the usable images are collected, because WriteVmlHead needs their
// number, then drawing and relationships are written side by side.
void TsOOXMLFeatureWriter::WriteHeaderFooterVmlDrawing(TsWorksheet* AWorksheet) {
  const TsPageLayout& layout = AWorksheet->PageLayout();
  const TsWorkbook& book = *FWriter.Workbook();
  // One character per section, in the order of TsHeaderFooterSectionIndex: a position letter, 'x'
  // for more than one image, or a blank for none in place.
  std::string headerTags, footerTags;
  layout.GetImageSections(headerTags, footerTags);
  // An accepted image: Id is the position letter with H or F, ImageIndex points into the
  // workbook's embedded objects, and the scales multiply the picture's size.
  struct TShape {
    std::string Id;
    int32_t ImageIndex;
    double ScaleX, ScaleY;
  };
  // The sections whose image can be written; the others are reported.
  std::vector<TShape> shapes;
  for (const bool footer : {false, true}) {
    const std::string& tags = footer ? footerTags : headerTags;
    const char* name = footer ? "Footer" : "Header";
    for (int32_t i = 0; i < 3; ++i) {
      const auto section = static_cast<TsHeaderFooterSectionIndex>(i);
      const TsHeaderFooterImage& image =
          footer ? layout.GetFooterImage(section) : layout.GetHeaderImage(section);
      // A negative index marks a section without image, which is no error and is not reported.
      if (image.ImageIndex < 0) continue;
      // Tags shorter than the section number count as blank, so an image there is reported as
      // wrongly placed.
      const char tag = static_cast<size_t>(i) < tags.size() ? tags[static_cast<size_t>(i)] : ' ';
      if (tag == 'x') {
        LogOnce(Format(kOnlyOneHeaderFooterImage, name));
        continue;
      }
      if (tag == ' ') {
        LogOnce(Format(kIncorrectImagePosition, name));
        continue;
      }
      // Keeps GetEmbeddedObj below from being asked for an object past the end.
      if (image.ImageIndex >= book.GetEmbeddedObjCount()) continue;
      shapes.push_back(
          {std::string(1, tag) + (footer ? "F" : "H"), image.ImageIndex, image.ScaleX, image.ScaleY});
    }
  }
  // Takes the number before counting up: with two drawings counted so far this one is 2, and the
  // count becomes 3.
  const int32_t drawing = FVmlDrawingCount++;
  TXMLTextWriter out(FWriter.AddVmlDrawingStream());
  WriteVmlHead(out, static_cast<int32_t>(shapes.size()));
  StartShapeType(
      out, "_x0000_t75", "75",
      {{"o:preferrelative", "t"}, {"path", "m@4@5l@4@11@9@11@9@5xe"}, {"filled", "f"}, {"stroked", "f"}});
  out.StartElement("v:formulas");
  // The order is part of the meaning: @n refers to the formula at position n, counted from 0, and
  // the path above uses @4, @5, @9 and @11. Inserting or moving one would shift these references.
  for (const char* eqn :
       {"if lineDrawn pixelLineWidth 0", "sum @0 1 0", "sum 0 0 @1", "prod @2 1 2",
        "prod @3 21600 pixelWidth", "prod @3 21600 pixelHeight", "sum @0 0 1", "prod @6 1 2",
        "prod @7 21600 pixelWidth", "sum @8 21600 0", "prod @7 21600 pixelHeight", "sum @10 21600 0"}) {
    FixedElement(out, "v:f", {{"eqn", eqn}});
  }
  out.EndElement();
  FixedElement(out, "v:path", {{"o:extrusionok", "f"}, {"gradientshapeok", "t"}, {"o:connecttype", "rect"}});
  FixedElement(out, "o:lock", {{"v:ext", "edit"}, {"aspectratio", "t"}});
  out.EndElement();

  // Lengths in points with one decimal and a point as separator, as the style text needs whatever
  // the user's settings are: 25.4 mm gives "72.0".
  const TFormatSettings& settings = FWriter.PointSeparatorSettings();
  const auto points = [&](double AUnits) {
    return FloatToStrF(book.ConvertUnits(AUnits, book.Units(), suPoints), ffFixed, 15, 1, settings);
  };
  TXMLTextWriter rels(FWriter.VmlDrawingRelsStream(drawing));
  rels << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
  rels.StartElement("Relationships");
  rels.Attribute("xmlns", kNsPackageRelationships);
  int32_t z = 0;
  for (const TShape& shape : shapes) {
    const TsEmbeddedObj* object = book.GetEmbeddedObj(shape.ImageIndex);
    // One counter gives both the relationship number and the stacking order; drawing and
    // relationships use the same relID, which ties a shape to its image file.
    const std::string relID = "rId" + std::to_string(++z);
    std::string title = object->FileName();
    // Drops the extension: "logo.png" gives "logo". A dot followed by a slash belongs to a folder
    // name, so "pics.old/logo" stays whole. A name like ".png" leaves nothing and becomes "image".
    if (const size_t dot = title.rfind('.');
        dot != std::string::npos && title.find('/', dot) == std::string::npos)
      title.erase(dot);
    if (title.empty()) title = "image";
    out.StartElement("v:shape");
    // The id names the header or footer section, such as LH, so the package-wide number from
    // NextShapeId goes into o:spid instead.
    out.Attribute("id", shape.Id);
    out.Attribute("o:spid", "_x0000_s" + std::to_string(NextShapeId()));
    out.Attribute("type", "#_x0000_t75");
    out.Attribute(
        "style",
        "position:absolute;margin-left:0;margin-top:0;width:" + points(object->ImageWidth() * shape.ScaleX) +
            "pt;height:" + points(object->ImageHeight() * shape.ScaleY) + "pt;z-index:" + std::to_string(z));
    out.StartElement("v:imagedata");
    out.AttributeRaw("o:relid", TsWriterText(relID));
    out.Attribute("o:title", title);
    out.EndElement();
    FixedElement(out, "o:lock", {{"v:ext", "edit"}, {"rotation", "t"}});
    out.EndElement();

    rels.StartElement("Relationship");
    rels.AttributeRaw("Id", TsWriterText(relID));
    // File numbers start at 1: the embedded object at index 0 is image1.
    rels.AttributeURI("Target", Format("../media/image%d.%s", static_cast<int64_t>(shape.ImageIndex) + 1,
                                       GetImageTypeExt(object->ImageType())));
    rels.AttributeRaw("Type", kRelTypeImage);
    rels.EndElement();
  }
  out.EndElement();
  out.Flush();
  rels.EndElement();
  rels.Flush();
}

}  // namespace celvane
