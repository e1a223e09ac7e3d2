// Fills, strokes and fonts of chart elements as attributes of their automatic
// styles, and the named drawing objects of styles.xml that those attributes
// name: dash patterns, gradients, hatches and fill images.
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "formats/ods/ods_writer.h"
#include "formats/ods/odschart_words.h"
#include "formats/ods/odschart_writer.h"
#include "formats/ods/odsstrings.h"
#include "model/chart/dozChartRefs.h"
#include "model/chart/dozChartUtils.h"
#include "model/chart/dozPatterns.h"
#include "model/dozColors.h"
#include "model/images/dozImages.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// Gives the colour alone; transparency is written separately by OpacityAttribute.
std::string ColorText(const TsChartColor& AColor) {
  return ColorToHTMLColorStr(AColor.Color);
}

// A negative percentage means there is no opacity to state, and the attribute is left out. The
// name is a parameter because fills and strokes use different attributes.
void OpacityAttribute(TXMLTextWriter& AOut, std::string_view AName, const TsChartColor& AColor) {
  const int32_t opacity = ChartOpacityPercent(AColor);
  if (opacity >= 0) AOut.AttributeRaw(AName, TsWriterText(IntToStr(opacity) + "%"));
}

// Rounds to whole percent, so 0.256 gives "26%" and 0.5 gives "50%".
std::string Percent(double AFraction) {
  return IntToStr(static_cast<int64_t>(std::lround(AFraction * 100))) + "%";
}

// Null for an index outside the list of raw patterns. Callers rely on this: such a pattern does
// not count as a hatch, and no drawing object is written for it.
const TsRawFillPattern* RawPattern(const TsChartFillPattern& APattern) {
  if (APattern.PatternIndex < 0 || APattern.PatternIndex >= RawFillPatternCount()) return nullptr;
  return GetRawFillPattern(APattern.PatternIndex);
}

// Decides which name family a pattern belongs to. PrepareFillNames and WriteFillAttributes both
// ask here, and WriteHatchesAndImages tests the same LineFillPattern; the three must agree, or a
// fill would name an object of the wrong kind.
bool IsHatch(const TsChartFillPattern& APattern) {
  const TsRawFillPattern* raw = RawPattern(APattern);
  return raw && raw->LineFillPattern;
}

// PNG stores its integers with the highest byte first: 8 becomes the bytes 00 00 00 08.
void AppendBigEndian(std::string& AData, uint32_t AValue) {
  for (int shift = 24; shift >= 0; shift -= 8) AData += static_cast<char>((AValue >> shift) & 0xFF);
}

// A PNG chunk is length, type, data and checksum. The length counts the data alone, while the
// checksum covers type and data, hence the joined body. AType must have four characters; empty
// data is fine and gives length 0, as for IEND.
void AppendChunk(std::string& APng, const char* AType, const std::string& AData) {
  AppendBigEndian(APng, static_cast<uint32_t>(AData.size()));
  std::string body(AType, 4);
  body += AData;
  APng += body;
  AppendBigEndian(APng, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                    static_cast<uInt>(body.size()))));
}

// An 8 x 8 RGB picture of the pattern: set bits in the line colour, the others in the background.
std::string PatternPNG(const TsPatternBitmap& ABits, TsColor AColor, TsColor ABackground) {
  // Each row takes one filter byte and 8 x 3 colour bytes, so the uncompressed picture is 8 x 25 =
  // 200 bytes.
  std::string rows;
  for (int y = 0; y < 8; ++y) {
    rows += '\0';  // no filter
    for (int x = 0; x < 8; ++x) {
      // The lowest bit is the leftmost pixel: a row value of 1 colours x = 0 and leaves the other
      // seven in the background.
      const TsColor c = (ABits[static_cast<size_t>(y)] >> x) & 1 ? AColor : ABackground;
      // TsColor keeps red in its lowest byte, so going from low to high gives the red, green, blue
      // order of PNG: 0x0000FF is written as FF 00 00.
      rows += static_cast<char>(c & 0xFF);
      rows += static_cast<char>((c >> 8) & 0xFF);
      rows += static_cast<char>((c >> 16) & 0xFF);
    }
  }
  // compressBound gives the largest size the result can have. compress then sets size to the
  // length really used, and the resize below cuts off the unused zero bytes, which would otherwise
  // end up in the IDAT chunk.
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  std::string deflated(size, '\0');
  compress(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
           static_cast<uLong>(rows.size()));
  deflated.resize(size);

  std::string header;
  AppendBigEndian(header, 8);
  AppendBigEndian(header, 8);
  // The length 5 is needed because the text holds zero bytes; without it the string would end
  // after the second byte and the header would be too short.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits per channel, RGB
  std::string png("\x89PNG\r\n\x1a\n", 8);
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "IDAT", deflated);
  AppendChunk(png, "IEND", {});
  return png;
}

// A name that no other fill image of the chart has (names compare as written).
std::string UniqueName(std::set<std::string>& ATaken, const std::string& AName) {
  std::string name = AName;
  // The insert both tests and reserves the name. The number is always added to AName, not to the
  // last attempt, so three fills called "Dots" become "Dots", "Dots 2" and "Dots 3". The encoded
  // form is compared because that is what draw:name holds.
  for (int n = 2; !ATaken.insert(EncodeStyleName(name)).second; ++n) name = AName + " " + IntToStr(n);
  return name;
}

}  // namespace

// Has to run once, before fill attributes or drawing objects are written, since both look names up
// in these lists. It appends without clearing, so a second run would add every name again.
void TOdsChartBuilder::PrepareFillNames() {
  // Pattern pictures and image fills share one family of names in styles.xml.
  std::set<std::string> taken;
  for (int32_t i = 0; i < FChart.FillPatterns.Count(); ++i) {
    const TsChartFillPattern& pattern = *FChart.FillPatterns.GetItem(i);
    // Every pattern gets an entry, even an empty one for a hatch, so that the index of a pattern
    // in the chart is also its index here. Hatches are named in draw:hatch elements and do not
    // compete with the fill images.
    FPatternImageNames.push_back(IsHatch(pattern) ? std::string() : UniqueName(taken, pattern.Name));
  }
  for (int32_t i = 0; i < FChart.Images.Count(); ++i)
    FImageFillNames.push_back(UniqueName(taken, FChart.Images.GetItem(i)->Name));
}

// Adds attributes to the element the caller has just started, so it must be called before that
// element gets any content. AOpaque suppresses the opacity of solid and gradient fills; the other
// styles write none anyway.
void TOdsChartBuilder::WriteFillAttributes(TXMLTextWriter& AOut, const TsChartFill& AFill,
                                           bool AOpaque) const {
  switch (AFill.Style) {
    case cfsNoFill:
      AOut.AttributeRaw("draw:fill", "none");
      break;
    case cfsSolid:
      AOut.AttributeRaw("draw:fill", "solid");
      AOut.AttributeRaw("draw:fill-color", TsWriterText(ColorText(AFill.Color)));
      if (!AOpaque) OpacityAttribute(AOut, "draw:opacity", AFill.Color);
      break;
    case cfsGradient: {
      // An index outside the list writes no fill attribute at all, so the style never names a
      // gradient that styles.xml does not define. Patterns and images below are checked in the
      // same way.
      if (AFill.Gradient < 0 || AFill.Gradient >= FChart.Gradients.Count()) break;
      const TsChartGradient& gradient = *FChart.Gradients.GetItem(AFill.Gradient);
      AOut.AttributeRaw("draw:fill", "gradient");
      AOut.Attribute("draw:fill-gradient-name", EncodeStyleName(gradient.Name));
      AOut.AttributeRaw("draw:gradient-step-count", "0");
      // The fill has one opacity for its whole area, taken from the first end colour.
      if (!AOpaque) OpacityAttribute(AOut, "draw:opacity", gradient.GetEndColor(0));
      break;
    }
    case cfsPattern: {
      if (AFill.Hatch < 0 || AFill.Hatch >= FChart.FillPatterns.Count()) break;
      const TsChartFillPattern& pattern = *FChart.FillPatterns.GetItem(AFill.Hatch);
      if (IsHatch(pattern)) {
        AOut.AttributeRaw("draw:fill", "hatch");
        AOut.AttributeRaw("draw:fill-color", TsWriterText(ColorText(pattern.BgColor)));
        AOut.Attribute("draw:fill-hatch-name", EncodeStyleName(pattern.Name));
        // The background colour is written in either case; this flag is what makes the reader
        // paint it behind the hatch lines.
        if (!pattern.IsTransparentBg()) AOut.AttributeRaw("draw:fill-hatch-solid", "true");
      } else {
        AOut.AttributeRaw("draw:fill", "bitmap");
        AOut.AttributeRaw("draw:fill-color", TsWriterText(ColorText(pattern.BgColor)));
        // The name comes from PrepareFillNames and may differ from pattern.Name by an added
        // number, so using pattern.Name here could pick another fill's picture.
        AOut.Attribute("draw:fill-image-name",
                       EncodeStyleName(FPatternImageNames[static_cast<size_t>(AFill.Hatch)]));
      }
      break;
    }
    case cfsImage: {
      if (AFill.Image < 0 || AFill.Image >= FChart.Images.Count()) break;
      const TsChartImage& image = *FChart.Images.GetItem(AFill.Image);
      AOut.AttributeRaw("draw:fill", "bitmap");
      AOut.Attribute("draw:fill-image-name",
                     EncodeStyleName(FImageFillNames[static_cast<size_t>(AFill.Image)]));
      // A width or height of zero or less is left out, and the size of the picture is then up to
      // the reader.
      if (image.Width > 0) AOut.AttributeRaw("draw:fill-image-width", TsWriterText(Length(image.Width)));
      if (image.Height > 0) AOut.AttributeRaw("draw:fill-image-height", TsWriterText(Length(image.Height)));
      break;
    }
  }
}

// Like the fill attributes, these go into the element the caller has open. A null line, a line set
// to none and AForceNoLine all end in draw:stroke "none", with no width or colour after it.
void TOdsChartBuilder::WriteStrokeAttributes(TXMLTextWriter& AOut, const TsChartLine* ALine,
                                             bool AForceNoLine) const {
  if (!ALine || ALine->IsNoLine() || AForceNoLine) {
    AOut.AttributeRaw("draw:stroke", "none");
    return;
  }
  const TsRawLinePattern* dash = nullptr;
  // A style outside the pattern list leaves dash null, and the line is drawn solid instead of
  // naming a dash that does not exist.
  if (ALine->Style != clsSolid && ALine->Style >= 0 && ALine->Style < RawLinePatternCount())
    dash = GetRawLinePattern(ALine->Style);
  if (dash) {
    AOut.AttributeRaw("draw:stroke", "dash");
    AOut.Attribute("draw:stroke-dash", EncodeStyleName(dash->Name));
  } else {
    AOut.AttributeRaw("draw:stroke", "solid");
  }
  // A width of zero or less is left out, which leaves the thickness to the reader.
  if (ALine->Width > 0) AOut.AttributeRaw("svg:stroke-width", TsWriterText(Length(ALine->Width)));
  AOut.AttributeRaw("svg:stroke-color", TsWriterText(ColorText(ALine->Color)));
  OpacityAttribute(AOut, "svg:stroke-opacity", ALine->Color);
}

// The shared writer handles the font first, then weight and slant are completed for western, Asian
// and complex scripts. This relies on FWriter writing no weight for a font that is not bold and no
// slant for one that is not italic, as an attribute may appear only once.
void TOdsChartBuilder::WriteFontAttributes(TXMLTextWriter& AOut, const TsFont& AFont) const {
  FWriter.WriteFontAttributes(AOut, &AFont);
  // A chart element's font does not start plain (axis titles are bold): plain is said as such.
  if (!AFont.Style.Contains(fssBold))
    for (const char* name : {"fo:font-weight", "style:font-weight-asian", "style:font-weight-complex"})
      AOut.AttributeRaw(name, "normal");
  if (!AFont.Style.Contains(fssItalic))
    for (const char* name : {"fo:font-style", "style:font-style-asian", "style:font-style-complex"})
      AOut.AttributeRaw(name, "normal");
}

// StartStyle opens the style, so the second EndElement closes it. Without a background no fill
// attribute is written, while a null border is stated as no stroke.
void TOdsChartBuilder::WriteFillElementStyle(int32_t AStyleID, const TsChartFillElement& AElement) {
  StartStyle(AStyleID);
  FStyles.StartElement("style:graphic-properties");
  if (AElement.Background) WriteFillAttributes(FStyles, *AElement.Background);
  WriteStrokeAttributes(FStyles, AElement.Border.get());
  FStyles.EndElement();
  FStyles.EndElement();
}

// For elements that are nothing but a line, such as grid lines: the style has a stroke and no fill
// attributes.
void TOdsChartBuilder::WriteLineStyle(int32_t AStyleID, const TsChartLine& ALine) {
  StartStyle(AStyleID);
  FStyles.StartElement("style:graphic-properties");
  WriteStrokeAttributes(FStyles, &ALine);
  FStyles.EndElement();
  FStyles.EndElement();
}

void TOdsChartBuilder::WriteStrokeDashes(TXMLTextWriter& AOut) const {
  // Every pattern of the list: a line of any chart may name it.
  for (int32_t i = 0; i < RawLinePatternCount(); ++i) {
    const TsRawLinePattern& pattern = *GetRawLinePattern(i);
    // A pattern with neither group of dashes has nothing to define and is skipped. One with a
    // single group writes only the attributes of that group.
    if (pattern.Dash1Count < 1 && pattern.Dash2Count < 1) continue;
    // Lengths of a relative pattern are percentages of the line width, so 300 is written as
    // "300%"; in a fixed pattern 2 means "2mm". The distance and both dash lengths share the unit.
    const std::string unit = pattern.RelativeToLineWidth ? "%" : "mm";
    AOut.StartElement("draw:stroke-dash");
    // The encoded name is the one that WriteStrokeAttributes refers to; the display name keeps the
    // text as people read it.
    AOut.Attribute("draw:name", EncodeStyleName(pattern.Name));
    AOut.Attribute("draw:display-name", pattern.Name);
    AOut.AttributeRaw("draw:style", "round");
    AOut.AttributeRaw("draw:distance", TsWriterText(Number(pattern.Distance) + unit));
    if (pattern.Dash1Count >= 1) {
      AOut.AttributeInt("draw:dots1", pattern.Dash1Count);
      AOut.AttributeRaw("draw:dots1-length", TsWriterText(Number(pattern.Dash1Length) + unit));
    }
    if (pattern.Dash2Count >= 1) {
      AOut.AttributeInt("draw:dots2", pattern.Dash2Count);
      AOut.AttributeRaw("draw:dots2-length", TsWriterText(Number(pattern.Dash2Length) + unit));
    }
    AOut.EndElement();
  }
}

void TOdsChartBuilder::WriteGradients(TXMLTextWriter& AOut) const {
  for (int32_t i = 0; i < FChart.Gradients.Count(); ++i) {
    const TsChartGradient& gradient = *FChart.Gradients.GetItem(i);
    // The style is used as an index for the style words below, so a value past cgsShape stops the
    // writing with an exception.
    if (gradient.Style > cgsShape) throw Exception(rsUnsupportedGradientStyle);
    TsChartColor start = gradient.GetEndColor(0);
    TsChartColor end = gradient.GetEndColor(1);
    // An axial gradient is written with its end colours exchanged. start and end are copies, so
    // the model keeps its own order.
    if (gradient.Style == cgsAxial) std::swap(start, end);
    AOut.StartElement("draw:gradient");
    AOut.Attribute("draw:name", EncodeStyleName(gradient.Name));
    AOut.Attribute("draw:display-name", gradient.Name);
    AOut.AttributeRaw("draw:style", TsWriterText(ODSGradientStyleWords[gradient.Style]));
    AOut.AttributeRaw("draw:start-color", TsWriterText(ColorText(start)));
    AOut.AttributeRaw("draw:end-color", TsWriterText(ColorText(end)));
    AOut.AttributeRaw("draw:start-intensity", "100%");
    AOut.AttributeRaw("draw:end-intensity", "100%");
    // The border is the position of the first end, as a percentage: 0.1 is written as "10%".
    AOut.AttributeRaw("draw:border", TsWriterText(Percent(gradient.GetEndValue(0))));
    // ODF turns a gradient by its angle from the vertical; the reader adds the
    // quarter turn back for every style but the axial one.
    const double turned = AngleInCircle(gradient.Angle - 90);
    // Which attributes are written depends on the shape: axial and linear gradients have an angle
    // but no centre, radial and cgsShape ones a centre but no angle, and the others both. With an
    // Angle of 120 a linear gradient gets "30deg" and an axial one "120deg".
    switch (gradient.Style) {
      case cgsAxial:
        // fmod keeps the sign: 450 becomes 90, and -30 stays -30.
        AOut.AttributeRaw("draw:angle", TsWriterText(Number(std::fmod(gradient.Angle, 360)) + "deg"));
        break;
      case cgsLinear:
        AOut.AttributeRaw("draw:angle", TsWriterText(Number(turned) + "deg"));
        break;
      case cgsRadial:
      case cgsShape:
        AOut.AttributeRaw("draw:cx", TsWriterText(Percent(gradient.CenterX)));
        AOut.AttributeRaw("draw:cy", TsWriterText(Percent(gradient.CenterY)));
        break;
      default:
        AOut.AttributeRaw("draw:cx", TsWriterText(Percent(gradient.CenterX)));
        AOut.AttributeRaw("draw:cy", TsWriterText(Percent(gradient.CenterY)));
        AOut.AttributeRaw("draw:angle", TsWriterText(Number(turned) + "deg"));
        break;
    }
    AOut.EndElement();
  }
}

// Writes the drawing objects and, on the way, collects their picture files in FPictures, so the
// pictures are complete only after this has run. PrepareFillNames must come first, as its names
// are read here by index.
void TOdsChartBuilder::WriteHatchesAndImages(TXMLTextWriter& AOut) {
  std::set<std::string> files;
  for (int32_t i = 0; i < FChart.FillPatterns.Count(); ++i) {
    const TsChartFillPattern& pattern = *FChart.FillPatterns.GetItem(i);
    const TsRawFillPattern* raw = RawPattern(pattern);
    if (!raw) continue;
    if (const TsLineFillPattern* hatch = raw->LineFillPattern.get()) {
      AOut.StartElement("draw:hatch");
      AOut.Attribute("draw:name", EncodeStyleName(pattern.Name));
      AOut.Attribute("draw:display-name", pattern.Name);
      AOut.AttributeRaw("draw:style", TsWriterText(ODSHatchStyleWords[hatch->Multiplier]));
      AOut.AttributeRaw("draw:color", TsWriterText(ColorText(pattern.Color)));
      AOut.AttributeRaw("draw:distance", TsWriterText(Length(hatch->Distance)));
      // The rotation is counted in tenths of a degree: 45 degrees are written as 450.
      AOut.AttributeInt("draw:rotation", std::lround(hatch->Angle * 10));
      AOut.EndElement();
      continue;
    }
    // A bit pattern has no OpenDocument hatch: it is drawn as a picture of the chart object.
    TOdsChartPicture picture;
    // The number is the place in the pattern list, not a count of pictures: if the first pattern
    // is a hatch and the second a bit pattern, the file is "Pattern2.png".
    picture.FileName = "Pattern" + IntToStr(i + 1) + ".png";
    picture.MediaType = "image/png";
    picture.Owned =
        std::make_unique<TMemoryStream>(PatternPNG(raw->Pattern, pattern.Color.Color, pattern.BgColor.Color));
    // Stream points to the object that Owned holds. Moving the picture into FPictures hands over
    // that ownership without moving the stream itself, so the pointer stays valid.
    picture.Stream = picture.Owned.get();
    files.insert(picture.FileName);
    const std::string& name = FPatternImageNames[static_cast<size_t>(i)];
    AOut.StartElement("draw:fill-image");
    AOut.Attribute("draw:name", EncodeStyleName(name));
    AOut.Attribute("draw:display-name", name);
    AOut.Attribute("xlink:href", "Pictures/" + picture.FileName);
    AOut.AttributeRaw("xlink:type", "simple");
    AOut.AttributeRaw("xlink:show", "embed");
    AOut.AttributeRaw("xlink:actuate", "onLoad");
    AOut.EndTightElement();
    FPictures.push_back(std::move(picture));
  }
  for (int32_t i = 0; i < FChart.Images.Count(); ++i) {
    const TsChartImage& image = *FChart.Images.GetItem(i);
    const TsWorkbook& book = Workbook();
    // An image whose index, object or stream cannot be found writes nothing. Its entry in
    // FImageFillNames remains, so the later images still find their names at their own index.
    if (image.ImageIndex < 0 || image.ImageIndex >= book.GetEmbeddedObjCount()) continue;
    const TsEmbeddedObj* obj = book.GetEmbeddedObj(image.ImageIndex);
    if (!obj || !obj->Stream()) continue;
    const std::string file = FileNamePart(obj->FileName());
    // Two image fills that use the same embedded object share one file in Pictures/, as adding it
    // twice would put two entries of the same name in the package. Each fill still gets its own
    // draw:fill-image below.
    if (files.insert(file).second) {
      TOdsChartPicture picture;
      picture.FileName = file;
      // An image type of -1 has no media type to look up, so the text stays empty.
      picture.MediaType = obj->ImageType() == -1 ? std::string() : GetImageMimeType(obj->ImageType());
      // The stream is borrowed from the embedded object and Owned stays null, so the workbook has
      // to outlive the use of FPictures.
      picture.Stream = obj->Stream();
      FPictures.push_back(std::move(picture));
    }
    const std::string& name = FImageFillNames[static_cast<size_t>(i)];
    AOut.StartElement("draw:fill-image");
    AOut.Attribute("draw:name", EncodeStyleName(name));
    AOut.Attribute("draw:display-name", name);
    AOut.Attribute("xlink:href", "Pictures/" + file);
    AOut.AttributeRaw("xlink:type", "simple");
    AOut.AttributeRaw("xlink:show", "embed");
    AOut.AttributeRaw("xlink:actuate", "onLoad");
    AOut.EndTightElement();
  }
}

}  // namespace celvane
