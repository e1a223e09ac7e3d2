#pragma once
// A small tag-and-text tokenizer for HTML: one forward pass, no tree, no
// recursion. Every tag comes to OnFoundTag twice, with ASCII letters upper-cased
// (for matching) and as written (for attribute values); every text between
// tags comes to OnFoundText as written, character references undecoded.
//
// What counts as a tag: "<" followed by a letter, "</" followed by a letter,
// "<!" or "<?". A "<" that starts no tag, or whose tag never ends, is text.
// A tag ends at the first ">" outside a quoted attribute value; a value whose
// closing quote is missing (or after which no ">" follows) does not count as
// quoted. Comments run from "<!--" to "-->" (or to the end of the text) and come
// as one tag. The content of SCRIPT and STYLE elements is one text up to the
// matching end tag.
#include <functional>
#include <string>
#include <string_view>

namespace celvane {

// The views live until the callback returns.
using THTMLTagEvent = std::function<void(std::string_view ANoCaseTag, std::string_view AActualTag)>;
using THTMLTextEvent = std::function<void(std::string_view AText)>;

class THTMLTokenizer {
 public:
  explicit THTMLTokenizer(std::string AText);
  virtual ~THTMLTokenizer() = default;
  THTMLTokenizer(const THTMLTokenizer&) = delete;
  THTMLTokenizer& operator=(const THTMLTokenizer&) = delete;

  // Runs over the whole text; may be called again.
  void Exec();
  const std::string& Text() const { return FText; }

  THTMLTagEvent OnFoundTag;
  THTMLTextEvent OnFoundText;

 private:
  size_t TagEnd(size_t AStart) const;
  size_t RawTextEnd(size_t AFrom, std::string_view AName) const;
  void FoundTag(size_t AStart, size_t AEnd);
  void FoundText(size_t AStart, size_t AEnd);

  std::string FText;
  std::string FUpperTag;  // reused for every tag
  // Past these positions no ">" and no quote of either kind follows, so every
  // search for one is answered at once and the pass stays linear.
  size_t FLastGt = std::string::npos;
  size_t FLastDQuote = std::string::npos;
  size_t FLastSQuote = std::string::npos;
};

}  // namespace celvane
