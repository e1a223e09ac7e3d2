/*
 * Turns header and footer content into a list of elements for each of three regions, and writes
 * such lists as OpenDocument region XML. Code text is parsed by the base class, while XML is
 * walked here node by node, with the font taken from the enclosing span. Both ways fill the same
 * sections and refer to fonts by their index in a shared list. The link between a font and its XML
 * is the style name it carries, which reading looks up and writing puts on the spans.
 */
#include <algorithm>
#include <cstring>

#include "formats/ods/dozOpenDocument.h"
#include "formats/ods/ods_dom.h"
#include "runtime/DateTime.h"
#include "runtime/DateTimeISO.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// The base class creates fonts through this function, so that they have room for a style name.
std::unique_ptr<TsHeaderFooterFont> NewXMLHeaderFooterFont() {
  return std::make_unique<TXMLHeaderFooterFont>();
}

// A font of the plain base type has no style name and gives the empty text. That text is static
// because the result is a reference that must outlive the call.
const std::string& StyleNameOf(const TsHeaderFooterFont& AFont) {
  static const std::string kNone;
  const auto* font = dynamic_cast<const TXMLHeaderFooterFont*>(&AFont);
  return font ? font->StyleName : kNone;
}

}  // namespace

void TXMLHeaderFooterFont::Assign(const TsHeaderFooterFont& ASource) {
  TsHeaderFooterFont::Assign(ASource);
  // A plain source has no style name to give, so the one already here stays.
  if (const auto* source = dynamic_cast<const TXMLHeaderFooterFont*>(&ASource)) StyleName = source->StyleName;
}

TsSpreadOpenDocHeaderFooterParser::TsSpreadOpenDocHeaderFooterParser(const std::string& AText,
                                                                     TsHeaderFooterFontList* AFontList,
                                                                     const TsHeaderFooterFont* ADefaultFont)
    : TsHeaderFooterParser(TDeferParse{}, AText, AFontList, ADefaultFont) {
  // The base constructor is told to defer parsing: while it runs, a virtual call would not reach
  // the Parse of this class, and FIsXML would not be set yet.
  Parse();
}

TsSpreadOpenDocHeaderFooterParser::TsSpreadOpenDocHeaderFooterParser(TDOMNode ANode,
                                                                     TsHeaderFooterFontList* AFontList,
                                                                     const TsHeaderFooterFont* ADefaultFont)
    : TsHeaderFooterParser(TDeferParse{}, std::string(), AFontList, ADefaultFont),
      FNode(ANode),
      FIsXML(true) {
  Parse();
}

std::unique_ptr<TsSpreadOpenDocHeaderFooterParser> TsSpreadOpenDocHeaderFooterParser::CreateFromNode(
    TDOMNode ANode, TsHeaderFooterFontList* AFontList, const TsHeaderFooterFont* ADefaultFont) {
  // The constructor is private, which rules out std::make_unique.
  return std::unique_ptr<TsSpreadOpenDocHeaderFooterParser>(
      new TsSpreadOpenDocHeaderFooterParser(ANode, AFontList, ADefaultFont));
}

// In XML mode the font follows from the span that Parse is in, not from font codes in the text; -1
// stands for text outside a span.
int32_t TsSpreadOpenDocHeaderFooterParser::FindCurrFont() {
  return FIsXML ? FSpanFontIndex : TsHeaderFooterParser::FindCurrFont();
}

// Ignores case and takes the first match. An empty name, a missing list and an unknown style all
// give -1, which FontStyleOf later treats as no font.
int32_t TsSpreadOpenDocHeaderFooterParser::FindStyleFont(std::string_view AStyleName) const {
  if (AStyleName.empty() || !FFontList) return -1;
  for (size_t i = 0; i < FFontList->size(); ++i)
    if (SameText(StyleNameOf(*(*FFontList)[i]), AStyleName)) return static_cast<int32_t>(i);
  return -1;
}

void TsSpreadOpenDocHeaderFooterParser::Parse() {
  // Must be set before the base class parses, or the fonts it adds would be without a style name.
  FFontClass = NewXMLHeaderFooterFont;
  if (!FIsXML) {
    TsHeaderFooterParser::Parse();
    return;
  }
  for (auto& section : FSections) section.clear();
  // Paragraphs that come before or without a region element land here.
  FCurrSection = hfsCenter;
  FCurrText.clear();
  int paragraphs = 0;
  const auto readParagraph = [&](TDOMNode AParagraph) {
    // What stands outside a span has the paragraph's font, never that of the
    // span before it.
    FSpanFontIndex = -1;
    // Line breaks stand between paragraphs, so the first one adds none: three paragraphs give two
    // breaks, even when the middle one is empty. WriteHeaderFooterRegions turns each break back
    // into a new paragraph.
    if (paragraphs++ > 0) AddElement(hftNewLine);
    for (TDOMNode child = AParagraph.first_child(); child; child = child.next_sibling()) {
      if (IsNamed(child, "text:span")) {
        FSpanFontIndex = FindStyleFont(child.attribute("text:style-name").value());
        for (TDOMNode inner = child.first_child(); inner; inner = inner.next_sibling()) AddNodeElement(inner);
        FSpanFontIndex = -1;
      } else {
        AddNodeElement(child);
      }
    }
  };
  for (TDOMNode node = FNode; node; node = node.next_sibling()) {
    // A header of one region may hold its paragraphs without a region element
    // (LibreOffice writes it so): they belong to the centre.
    if (IsNamed(node, "text:p")) {
      readParagraph(node);
      continue;
    }
    if (IsNamed(node, "style:region-left"))
      UseSection(hfsLeft);
    else if (IsNamed(node, "style:region-center"))
      UseSection(hfsCenter);
    else if (IsNamed(node, "style:region-right"))
      UseSection(hfsRight);
    // Each region counts its own paragraphs; otherwise the second region would begin with a line
    // break.
    paragraphs = 0;
    for (TDOMNode p = node.first_child(); p; p = p.next_sibling())
      if (IsNamed(p, "text:p")) readParagraph(p);
  }
}

// Fields are known by their element name alone. The text inside them is only the value last shown
// and is not read; an element not listed here adds nothing.
void TsSpreadOpenDocHeaderFooterParser::AddNodeElement(TDOMNode ANode) {
  if (ANode.type() == pugi::node_pcdata || ANode.type() == pugi::node_cdata) {
    FCurrText = ANode.value();
    AddCurrTextElement();
  } else if (IsNamed(ANode, "text:s")) {
    // Spaces that XML would collapse, text:c of them.
    const int count = std::max(1, ANode.attribute("text:c").as_int(1));
    // The count comes from the file and is held between 1 and 1000: a missing count or 0 gives one
    // space, 3 gives three and 5000 gives 1000.
    FCurrText.assign(static_cast<size_t>(std::min(count, 1000)), ' ');
    AddCurrTextElement();
  } else if (IsNamed(ANode, "text:tab")) {
    FCurrText = "\t";
    AddCurrTextElement();
  } else if (IsNamed(ANode, "text:sheet-name")) {
    AddElement(hftSheetName);
  } else if (IsNamed(ANode, "text:file-name")) {
    const std::string_view display = ANode.attribute("text:display").value();
    if (display == "full") {
      // A full name becomes two elements, path first, which the writer puts out as two fields;
      // reading those gives the same two elements again.
      AddElement(hftPath);
      AddElement(hftFileName);
    } else if (display == "path") {
      AddElement(hftPath);
    } else {
      // Also the case for a missing text:display attribute.
      AddElement(hftFileName);
    }
  } else if (IsNamed(ANode, "text:date")) {
    AddElement(hftDate);
  } else if (IsNamed(ANode, "text:time")) {
    AddElement(hftTime);
  } else if (IsNamed(ANode, "text:page-number")) {
    AddElement(hftPage);
  } else if (IsNamed(ANode, "text:page-count")) {
    AddElement(hftPageCount);
  }
}

namespace {

// The style name of an element's font; empty for none.
std::string FontStyleOf(const TsHeaderFooterFontList* AFonts, const TsHeaderFooterElement& AElement) {
  // The index is checked at both ends, since -1 means no font and the list may be absent.
  return AFonts && AElement.FontIndex >= 0 && static_cast<size_t>(AElement.FontIndex) < AFonts->size()
             ? StyleNameOf(*(*AFonts)[static_cast<size_t>(AElement.FontIndex)])
             : std::string();
}

// The texts written are placeholders or the values of the moment; an application that shows the
// page works out its own. Tokens that are no field write nothing.
void WriteHeaderFooterField(TXMLTextWriter& AOut, TsHeaderFooterToken AToken) {
  switch (AToken) {
    case hftSheetName:
      AOut.TextElement("text:sheet-name", "???");
      break;
    case hftPath:
    case hftFileName:
      AOut.StartElement("text:file-name");
      AOut.AttributeRaw("text:display", AToken == hftPath ? "path" : "name-and-extension");
      AOut.Text("???");
      AOut.EndElement();
      break;
    case hftDate: {
      // Read once, so that the attribute and the visible text agree even when midnight passes
      // between them.
      const TDateTime today = Date();
      AOut.StartElement("text:date");
      // Refers to a number style by name; nothing here declares it.
      AOut.AttributeRaw("style:data-style-name", "N2");
      AOut.AttributeDateTime("text:date-value", today, idfDateOrDateTime);
      AOut.Text(DateToStr(today));
      AOut.EndElement();
      break;
    }
    case hftTime:
      AOut.TextElement("text:time", FormatDateTime("hh:nn:ss", Now()));
      break;
    case hftPage:
      AOut.TextElement("text:page-number", "1");
      break;
    case hftPageCount:
      AOut.TextElement("text:page-count", "1");
      break;
    default:
      break;
  }
}

}  // namespace

void TsSpreadOpenDocHeaderFooterParser::WriteHeaderFooterRegions(TXMLTextWriter& AOut) const {
  // Indexed by section number, so the order must stay that of the hfsLeft to hfsRight values.
  static constexpr std::string_view kRegions[3] = {"style:region-left", "style:region-center",
                                                   "style:region-right"};
  const auto startParagraph = [&] {
    AOut.StartElement("text:p");
    AOut.CloseStartTag();
  };
  const auto startSpan = [&](const std::string& AStyle) {
    AOut.StartElement("text:span");
    AOut.Attribute("text:style-name", AStyle);
    AOut.CloseStartTag();
  };
  std::string piece;
  for (int s = hfsLeft; s <= hfsRight; ++s) {
    const TsHeaderFooterSection& section = FSections[s];
    AOut.StartElement(kRegions[s]);
    // A region of pictures only stays empty.
    const bool any = std::any_of(section.begin(), section.end(), [](const TsHeaderFooterElement& AElement) {
      return AElement.Token != hftImage;
    });
    if (any) startParagraph();
    bool atParagraphStart = true;
    for (size_t e = 0; e < section.size(); ++e) {
      const TsHeaderFooterElement& element = section[e];
      // Blanks at the edge of a paragraph need their own elements to survive. For the text "a ", a
      // line break and the text "b", the first text counts as a paragraph end and its blank is
      // kept.
      const bool atParagraphEnd = e + 1 == section.size() || section[e + 1].Token == hftNewLine;
      if (element.Token == hftNewLine) {
        // A paragraph is sure to be open here, because a line break is itself an element other
        // than an image and so made "any" true.
        AOut.EndElement();
        startParagraph();
        atParagraphStart = true;
        continue;
      }
      // Passed over without touching atParagraphStart, so text after a leading image still counts
      // as the start.
      if (element.Token == hftImage) continue;
      const std::string style = FontStyleOf(FFontList, element);
      if (element.Token == hftText) {
        startSpan(style);
        piece.clear();
        AppendSpacedText(piece, element.TextValue, atParagraphStart, atParagraphEnd);
        // Goes out raw, because AppendSpacedText has already escaped the text and added elements
        // to it; escaping again would spoil both.
        AOut << piece;
        AOut.EndElement();
      } else {
        // A field in a span of its font, so that its size and colour come back.
        if (!style.empty()) startSpan(style);
        WriteHeaderFooterField(AOut, element.Token);
        if (!style.empty()) AOut.EndElement();
      }
      atParagraphStart = false;
    }
    // Closes the last paragraph, under the same condition that opened the first.
    if (any) AOut.EndElement();
    AOut.EndElement();
  }
}

}  // namespace celvane
