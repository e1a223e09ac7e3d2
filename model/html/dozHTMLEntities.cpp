/*
 * Turns HTML character references into UTF-8 text, by way of a table of named entities and a
 * parser for decimal and hexadecimal codes. The text-level functions copy plain text and hand each
 * "&" to a common helper, which asks the reference decoder and keeps the "&" when nothing could be
 * decoded. Names are found by binary search, so the table has to stay in the order of the
 * comparison function used there; codes are found by a linear scan. The parsers expect the text
 * behind the "&" and demand a closing ";". Decoded text is appended to the caller's string.
 */
#include <algorithm>

#include "model/html/dozHTMLUtils.h"
#include "runtime/AsciiChars.h"
#include "runtime/Utf8.h"

namespace celvane {

// The character entity references of HTML 4.01 without Aacute and aacute, plus
// apos; sorted by name without regard to case, the capitalised name first.
// Where Text is not the code's character: nbsp is a plain blank, rlm, zwj and
// zwnj are dropped, and lang and rang give U+27E8 and U+27E9, which replaced
// their deprecated code points.
const std::array<TsHTMLEntity, 251> HTMLEntities = {{
    {"Acirc", "\xC3\x82", 194},
    {"acirc", "\xC3\xA2", 226},
    {"acute", "\xC2\xB4", 180},
    {"AElig", "\xC3\x86", 198},
    {"aelig", "\xC3\xA6", 230},
    {"Agrave", "\xC3\x80", 192},
    {"agrave", "\xC3\xA0", 224},
    {"alefsym", "\xE2\x84\xB5", 8501},
    {"Alpha", "\xCE\x91", 913},
    {"alpha", "\xCE\xB1", 945},
    {"amp", "&", 38},
    {"and", "\xE2\x88\xA7", 8743},
    {"ang", "\xE2\x88\xA0", 8736},
    {"apos", "'", 39},
    {"Aring", "\xC3\x85", 197},
    {"aring", "\xC3\xA5", 229},
    {"asymp", "\xE2\x89\x88", 8776},
    {"Atilde", "\xC3\x83", 195},
    {"atilde", "\xC3\xA3", 227},
    {"Auml", "\xC3\x84", 196},
    {"auml", "\xC3\xA4", 228},
    {"bdquo", "\xE2\x80\x9E", 8222},
    {"Beta", "\xCE\x92", 914},
    {"beta", "\xCE\xB2", 946},
    {"brvbar", "\xC2\xA6", 166},
    {"bull", "\xE2\x80\xA2", 8226},
    {"cap", "\xE2\x88\xA9", 8745},
    {"Ccedil", "\xC3\x87", 199},
    {"ccedil", "\xC3\xA7", 231},
    {"cedil", "\xC2\xB8", 184},
    {"cent", "\xC2\xA2", 162},
    {"Chi", "\xCE\xA7", 935},
    {"chi", "\xCF\x87", 967},
    {"circ", "\xCB\x86", 710},
    {"clubs", "\xE2\x99\xA3", 9827},
    {"cong", "\xE2\x89\x85", 8773},
    {"copy", "\xC2\xA9", 169},
    {"crarr", "\xE2\x86\xB5", 8629},
    {"cup", "\xE2\x88\xAA", 8746},
    {"curren", "\xC2\xA4", 164},
    {"Dagger", "\xE2\x80\xA1", 8225},
    {"dagger", "\xE2\x80\xA0", 8224},
    {"dArr", "\xE2\x87\x93", 8659},
    {"darr", "\xE2\x86\x93", 8595},
    {"deg", "\xC2\xB0", 176},
    {"Delta", "\xCE\x94", 916},
    {"delta", "\xCE\xB4", 948},
    {"diams", "\xE2\x99\xA6", 9830},
    {"divide", "\xC3\xB7", 247},
    {"Eacute", "\xC3\x89", 201},
    {"eacute", "\xC3\xA9", 233},
    {"Ecirc", "\xC3\x8A", 202},
    {"ecirc", "\xC3\xAA", 234},
    {"Egrave", "\xC3\x88", 200},
    {"egrave", "\xC3\xA8", 232},
    {"empty", "\xE2\x88\x85", 8709},
    {"emsp", "\xE2\x80\x83", 8195},
    {"ensp", "\xE2\x80\x82", 8194},
    {"Epsilon", "\xCE\x95", 917},
    {"epsilon", "\xCE\xB5", 949},
    {"equiv", "\xE2\x89\xA1", 8801},
    {"Eta", "\xCE\x97", 919},
    {"eta", "\xCE\xB7", 951},
    {"ETH", "\xC3\x90", 208},
    {"eth", "\xC3\xB0", 240},
    {"Euml", "\xC3\x8B", 203},
    {"euml", "\xC3\xAB", 235},
    {"euro", "\xE2\x82\xAC", 8364},
    {"exist", "\xE2\x88\x83", 8707},
    {"fnof", "\xC6\x92", 402},
    {"forall", "\xE2\x88\x80", 8704},
    {"frac12", "\xC2\xBD", 189},
    {"frac14", "\xC2\xBC", 188},
    {"frac34", "\xC2\xBE", 190},
    {"frasl", "\xE2\x81\x84", 8260},
    {"Gamma", "\xCE\x93", 915},
    {"gamma", "\xCE\xB3", 947},
    {"ge", "\xE2\x89\xA5", 8805},
    {"gt", ">", 62},
    {"hArr", "\xE2\x87\x94", 8660},
    {"harr", "\xE2\x86\x94", 8596},
    {"hearts", "\xE2\x99\xA5", 9829},
    {"hellip", "\xE2\x80\xA6", 8230},
    {"Iacute", "\xC3\x8D", 205},
    {"iacute", "\xC3\xAD", 237},
    {"Icirc", "\xC3\x8E", 206},
    {"icirc", "\xC3\xAE", 238},
    {"iexcl", "\xC2\xA1", 161},
    {"Igrave", "\xC3\x8C", 204},
    {"igrave", "\xC3\xAC", 236},
    {"image", "\xE2\x84\x91", 8465},
    {"infin", "\xE2\x88\x9E", 8734},
    {"int", "\xE2\x88\xAB", 8747},
    {"Iota", "\xCE\x99", 921},
    {"iota", "\xCE\xB9", 953},
    {"iquest", "\xC2\xBF", 191},
    {"isin", "\xE2\x88\x88", 8712},
    {"Iuml", "\xC3\x8F", 207},
    {"iuml", "\xC3\xAF", 239},
    {"Kappa", "\xCE\x9A", 922},
    {"kappa", "\xCE\xBA", 954},
    {"Lambda", "\xCE\x9B", 923},
    {"lambda", "\xCE\xBB", 955},
    {"lang", "\xE2\x9F\xA8", 9001},
    {"laquo", "\xC2\xAB", 171},
    {"lArr", "\xE2\x87\x90", 8656},
    {"larr", "\xE2\x86\x90", 8592},
    {"lceil", "\xE2\x8C\x88", 8968},
    {"ldquo", "\xE2\x80\x9C", 8220},
    {"le", "\xE2\x89\xA4", 8804},
    {"lfloor", "\xE2\x8C\x8A", 8970},
    {"lowast", "\xE2\x88\x97", 8727},
    {"loz", "\xE2\x97\x8A", 9674},
    {"lrm", "\xE2\x80\x8E", 8206},
    {"lsaquo", "\xE2\x80\xB9", 8249},
    {"lsquo", "\xE2\x80\x98", 8216},
    {"lt", "<", 60},
    {"macr", "\xC2\xAF", 175},
    {"mdash", "\xE2\x80\x94", 8212},
    {"micro", "\xC2\xB5", 181},
    {"middot", "\xC2\xB7", 183},
    {"minus", "\xE2\x88\x92", 8722},
    {"Mu", "\xCE\x9C", 924},
    {"mu", "\xCE\xBC", 956},
    {"nabla", "\xE2\x88\x87", 8711},
    {"nbsp", " ", 160},
    {"ndash", "\xE2\x80\x93", 8211},
    {"ne", "\xE2\x89\xA0", 8800},
    {"ni", "\xE2\x88\x8B", 8715},
    {"not", "\xC2\xAC", 172},
    {"notin", "\xE2\x88\x89", 8713},
    {"nsub", "\xE2\x8A\x84", 8836},
    {"Ntilde", "\xC3\x91", 209},
    {"ntilde", "\xC3\xB1", 241},
    {"Nu", "\xCE\x9D", 925},
    {"nu", "\xCE\xBD", 957},
    {"Oacute", "\xC3\x93", 211},
    {"oacute", "\xC3\xB3", 243},
    {"Ocirc", "\xC3\x94", 212},
    {"ocirc", "\xC3\xB4", 244},
    {"OElig", "\xC5\x92", 338},
    {"oelig", "\xC5\x93", 339},
    {"Ograve", "\xC3\x92", 210},
    {"ograve", "\xC3\xB2", 242},
    {"oline", "\xE2\x80\xBE", 8254},
    {"Omega", "\xCE\xA9", 937},
    {"omega", "\xCF\x89", 969},
    {"Omicron", "\xCE\x9F", 927},
    {"omicron", "\xCE\xBF", 959},
    {"oplus", "\xE2\x8A\x95", 8853},
    {"or", "\xE2\x88\xA8", 8744},
    {"ordf", "\xC2\xAA", 170},
    {"ordm", "\xC2\xBA", 186},
    {"Oslash", "\xC3\x98", 216},
    {"oslash", "\xC3\xB8", 248},
    {"Otilde", "\xC3\x95", 213},
    {"otilde", "\xC3\xB5", 245},
    {"otimes", "\xE2\x8A\x97", 8855},
    {"Ouml", "\xC3\x96", 214},
    {"ouml", "\xC3\xB6", 246},
    {"para", "\xC2\xB6", 182},
    {"part", "\xE2\x88\x82", 8706},
    {"permil", "\xE2\x80\xB0", 8240},
    {"perp", "\xE2\x8A\xA5", 8869},
    {"Phi", "\xCE\xA6", 934},
    {"phi", "\xCF\x86", 966},
    {"Pi", "\xCE\xA0", 928},
    {"pi", "\xCF\x80", 960},
    {"piv", "\xCF\x96", 982},
    {"plusmn", "\xC2\xB1", 177},
    {"pound", "\xC2\xA3", 163},
    {"Prime", "\xE2\x80\xB3", 8243},
    {"prime", "\xE2\x80\xB2", 8242},
    {"prod", "\xE2\x88\x8F", 8719},
    {"prop", "\xE2\x88\x9D", 8733},
    {"Psi", "\xCE\xA8", 936},
    {"psi", "\xCF\x88", 968},
    {"quot", "\"", 34},
    {"radic", "\xE2\x88\x9A", 8730},
    {"rang", "\xE2\x9F\xA9", 9002},
    {"raquo", "\xC2\xBB", 187},
    {"rArr", "\xE2\x87\x92", 8658},
    {"rarr", "\xE2\x86\x92", 8594},
    {"rceil", "\xE2\x8C\x89", 8969},
    {"rdquo", "\xE2\x80\x9D", 8221},
    {"real", "\xE2\x84\x9C", 8476},
    {"reg", "\xC2\xAE", 174},
    {"rfloor", "\xE2\x8C\x8B", 8971},
    {"Rho", "\xCE\xA1", 929},
    {"rho", "\xCF\x81", 961},
    {"rlm", "", 8207},
    {"rsaquo", "\xE2\x80\xBA", 8250},
    {"rsquo", "\xE2\x80\x99", 8217},
    {"sbquo", "\xE2\x80\x9A", 8218},
    {"Scaron", "\xC5\xA0", 352},
    {"scaron", "\xC5\xA1", 353},
    {"sdot", "\xE2\x8B\x85", 8901},
    {"sect", "\xC2\xA7", 167},
    {"shy", "\xC2\xAD", 173},
    {"Sigma", "\xCE\xA3", 931},
    {"sigma", "\xCF\x83", 963},
    {"sigmaf", "\xCF\x82", 962},
    {"sim", "\xE2\x88\xBC", 8764},
    {"spades", "\xE2\x99\xA0", 9824},
    {"sub", "\xE2\x8A\x82", 8834},
    {"sube", "\xE2\x8A\x86", 8838},
    {"sum", "\xE2\x88\x91", 8721},
    {"sup", "\xE2\x8A\x83", 8835},
    {"sup1", "\xC2\xB9", 185},
    {"sup2", "\xC2\xB2", 178},
    {"sup3", "\xC2\xB3", 179},
    {"supe", "\xE2\x8A\x87", 8839},
    {"szlig", "\xC3\x9F", 223},
    {"Tau", "\xCE\xA4", 932},
    {"tau", "\xCF\x84", 964},
    {"there4", "\xE2\x88\xB4", 8756},
    {"Theta", "\xCE\x98", 920},
    {"theta", "\xCE\xB8", 952},
    {"thetasym", "\xCF\x91", 977},
    {"thinsp", "\xE2\x80\x89", 8201},
    {"THORN", "\xC3\x9E", 222},
    {"thorn", "\xC3\xBE", 254},
    {"tilde", "\xCB\x9C", 732},
    {"times", "\xC3\x97", 215},
    {"trade", "\xE2\x84\xA2", 8482},
    {"Uacute", "\xC3\x9A", 218},
    {"uacute", "\xC3\xBA", 250},
    {"uArr", "\xE2\x87\x91", 8657},
    {"uarr", "\xE2\x86\x91", 8593},
    {"Ucirc", "\xC3\x9B", 219},
    {"ucirc", "\xC3\xBB", 251},
    {"Ugrave", "\xC3\x99", 217},
    {"ugrave", "\xC3\xB9", 249},
    {"uml", "\xC2\xA8", 168},
    {"upsih", "\xCF\x92", 978},
    {"Upsilon", "\xCE\xA5", 933},
    {"upsilon", "\xCF\x85", 965},
    {"Uuml", "\xC3\x9C", 220},
    {"uuml", "\xC3\xBC", 252},
    {"weierp", "\xE2\x84\x98", 8472},
    {"Xi", "\xCE\x9E", 926},
    {"xi", "\xCE\xBE", 958},
    {"Yacute", "\xC3\x9D", 221},
    {"yacute", "\xC3\xBD", 253},
    {"yen", "\xC2\xA5", 165},
    {"Yuml", "\xC5\xB8", 376},
    {"yuml", "\xC3\xBF", 255},
    {"Zeta", "\xCE\x96", 918},
    {"zeta", "\xCE\xB6", 950},
    {"zwj", "", 8205},
    {"zwnj", "", 8204},
}};

namespace {

// Must grow if a longer name enters the table, or FindEntityByName will reject that name before
// searching.
constexpr size_t kMaxEntityNameLength = 8;  // "thetasym"
// One above the last Unicode code point, so it can stand for every number that is too large.
constexpr uint32_t kNoCodePoint = 0x110000;

// Digits are needed for names such as "frac12", "sup1" and "there4".
bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The order the table is sorted in.
bool EntityNameLess(std::string_view A, std::string_view B) {
  // Folds ASCII letters without regard to the locale, so the order cannot change with the system's
  // settings.
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  const size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i)
    if (lower(A[i]) != lower(B[i])) return lower(A[i]) < lower(B[i]);
  // With equal beginnings the shorter name comes first, "sup" before "sup1".
  if (A.size() != B.size()) return A.size() < B.size();
  // Names that differ only in case are ordered by their bytes, where capitals are smaller:
  // "Dagger" stands before "dagger". This makes the order strict, which the binary search needs to
  // tell the two apart.
  return A < B;
}

// "#954;", "#x3ba;", "#X03BA;": the code (kNoCodePoint beyond U+10FFFF) and the
// length up to and including the ";".
bool ParseNumericReference(std::string_view AText, uint32_t& ACode, size_t& ALength) {
  // On failure neither output is changed, so callers can go on to try the text as a name.
  if (AText.empty() || AText[0] != '#') return false;
  const bool hex = AText.size() > 1 && (AText[1] == 'x' || AText[1] == 'X');
  const uint32_t base = hex ? 16 : 10;
  size_t p = hex ? 2 : 1;
  const size_t firstDigit = p;
  uint32_t code = 0;
  for (; p < AText.size(); ++p) {
    const int d = hex ? AsciiHexValue(AText[p]) : (AText[p] >= '0' && AText[p] <= '9' ? AText[p] - '0' : -1);
    if (d < 0) break;
    // Capping at each step keeps the product within 32 bits however many digits follow. Once
    // reached, the cap stays, since a further digit can only give a larger number.
    code = std::min<uint32_t>(code * base + static_cast<uint32_t>(d), kNoCodePoint);
  }
  // Rejects a reference without digits ("#;", "#x;") and one that is not closed by ";". For
  // "#954;" the digits end at index 4, which gives the length 5.
  if (p == firstDigit || p >= AText.size() || AText[p] != ';') return false;
  ACode = code;
  ALength = p + 1;
  return true;
}

// A linear scan, because the table is sorted by name and not by code. Returns null for a character
// that has no name there.
const TsHTMLEntity* FindEntityByCode(uint32_t ACode) {
  for (const TsHTMLEntity& e : HTMLEntities)
    if (e.Code == ACode) return &e;
  return nullptr;
}

const TsHTMLEntity* FindEntityByName(std::string_view AText, size_t& ALength) {
  // The loop after this may count one character beyond the longest name. That is enough to
  // recognise a name as too long, and it bounds the work when a stray "&" stands before a long
  // word.
  size_t n = 0;
  while (n < AText.size() && n <= kMaxEntityNameLength && IsAsciiAlnum(AText[n])) ++n;
  if (n == 0 || n > kMaxEntityNameLength || n >= AText.size() || AText[n] != ';') return nullptr;
  const std::string_view name = AText.substr(0, n);
  const auto it =
      std::lower_bound(HTMLEntities.begin(), HTMLEntities.end(), name,
                       [](const TsHTMLEntity& e, std::string_view k) { return EntityNameLess(e.Name, k); });
  // The search returns the first entry not less than the name, which can be another one. The
  // comparison here respects case, so "ALPHA" lands on "Alpha" and is refused.
  if (it == HTMLEntities.end() || it->Name != name) return nullptr;
  // The length includes the ";", as in ParseNumericReference.
  ALength = n + 1;
  return &*it;
}

// The bytes of a UTF-8 no-break space are not among these, so CleanHTMLString neither trims nor
// folds that character.
bool IsHTMLWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// At "&": appends the decoded reference and returns the bytes taken, or copies
// the "&" and returns 1.
size_t AppendReferenceAt(std::string_view AText, size_t AAmpersand, std::string& ADest) {
  size_t len = 0;
  // The decoder counts from behind the "&", hence the added 1: "&lt;" has length 3 there and takes
  // 4 bytes here.
  if (DecodeHTMLReference(AText.substr(AAmpersand + 1), ADest, len)) return len + 1;
  // The caller goes on right behind the "&", so an unknown "&foo;" comes out unchanged, and in
  // "&&amp;" the second "&" still starts a reference.
  ADest += '&';
  return 1;
}

}  // namespace

// AText starts behind the "&". Succeeds only for characters in the table: "#38;" gives the entry
// of amp, while "#65;" is a valid reference without an entry and gives false. AEntity and ALength
// are set only on success.
bool IsHTMLEntity(std::string_view AText, TsHTMLEntity& AEntity, size_t& ALength) {
  uint32_t code = 0;
  size_t len = 0;
  const TsHTMLEntity* e = nullptr;
  if (ParseNumericReference(AText, code, len))
    e = FindEntityByCode(code);
  else
    e = FindEntityByName(AText, len);
  if (!e) return false;
  AEntity = *e;
  ALength = len;
  return true;
}

// Unlike IsHTMLEntity, this accepts every well-formed numeric reference, whether or not the table
// has its code. True means that the reference was consumed, even if its text is empty, as for
// "zwj;".
bool DecodeHTMLReference(std::string_view AText, std::string& ADest, size_t& ALength) {
  uint32_t code = 0;
  if (ParseNumericReference(AText, code, ALength)) {
    // The table goes first so that a number and a name decode alike: "#160;" gives the same plain
    // blank as "nbsp;". Zero, surrogates and codes beyond Unicode become U+FFFD, the replacement
    // character; the rest is encoded directly.
    if (const TsHTMLEntity* e = FindEntityByCode(code))
      ADest += e->Text;
    else if (code == 0 || code >= kNoCodePoint || (code >= 0xD800 && code <= 0xDFFF))
      ADest += "\xEF\xBF\xBD";
    else
      ADest += UnicodeToUTF8(code);
    return true;
  }
  const TsHTMLEntity* e = FindEntityByName(AText, ALength);
  if (e) ADest += e->Text;
  return e != nullptr;
}

// Works in one pass and does not look at its own output again, so "&amp;lt;" becomes "&lt;" and
// not "<". White space is left as it is.
std::string DecodeHTMLEntities(std::string_view AText) {
  std::string result;
  result.reserve(AText.size());
  size_t i = 0;
  for (size_t amp = AText.find('&'); amp != std::string_view::npos; amp = AText.find('&', i)) {
    // Copies the plain text between two references in one piece. For "a&lt;b" this appends "a",
    // the reference takes 4 bytes, and i becomes 5, where the remaining "b" starts.
    result.append(AText.substr(i, amp - i));
    i = amp + AppendReferenceAt(AText, amp, result);
  }
  // Appends what follows the last reference, or the whole text if it holds no "&".
  result.append(AText.substr(i));
  return result;
}

// Leading white space counts as a blank only when it holds a blank, trailing
// white space always does; inside, only runs of blanks shrink (tabs and line
// breaks stay).
std::string CleanHTMLString(std::string_view AText) {
  size_t b = 0;
  size_t e = AText.size();
  bool leadingBlank = false;
  bool trailingBlank = false;
  // This loop runs first, so text made up of white space alone is used up here and judged by the
  // leading rule: " \n" gives one blank, "\n\t" gives an empty string.
  for (; b < e && IsHTMLWhiteSpace(AText[b]); ++b)
    if (AText[b] == ' ') leadingBlank = true;
  // Stops at b, so the two loops cannot take the same character twice.
  for (; e > b && IsHTMLWhiteSpace(AText[e - 1]); --e) trailingBlank = true;
  if (b == e) return (leadingBlank || trailingBlank) ? " " : "";

  const std::string_view inner = AText.substr(b, e - b);
  std::string result;
  // Two more bytes for the blanks that may be put back at either end.
  result.reserve(inner.size() + 2);
  // Trimmed white space returns as a single blank so that words of neighbouring pieces of text do
  // not run together: " \n a  b\n" becomes " a b ".
  if (leadingBlank) result += ' ';
  for (size_t i = 0; i < inner.size();) {
    const char c = inner[i];
    // Looks at the raw text only. Blanks produced by references are appended in the next branch
    // and are not folded, so "a&nbsp;&nbsp;b" keeps both of its blanks.
    if (c == ' ') {
      result += ' ';
      while (i < inner.size() && inner[i] == ' ') ++i;
    } else if (c == '&') {
      // Decoding after the trimming also protects a "&nbsp;" at either end, which a second trim of
      // the result would remove.
      i += AppendReferenceAt(inner, i, result);
    } else {
      result += c;
      ++i;
    }
  }
  if (trailingBlank) result += ' ';
  return result;
}

}  // namespace celvane
