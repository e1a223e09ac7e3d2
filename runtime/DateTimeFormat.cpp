/*
 * Writes a serial as text by walking a format pattern from left to right. TDateTimeWriter decodes
 * the value once, and its Write then turns each run of a code letter into digits, a name or an
 * AM/PM text, and copies other characters as they are. Codes that stand for one of the settings'
 * own formats call Write again with a greater depth, which is what bounds the recursion.
 * FormatDateTime starts it at depth 0, and the short functions below it pass one fixed code each.
 */
#include <charconv>

#include "runtime/AsciiChars.h"
#include "runtime/DateTime.h"

namespace celvane {

namespace {

// AStart must not lie beyond the end of AText: the unsigned subtraction would wrap and let the
// loop read outside the text.
bool SameAsciiText(std::string_view AText, size_t AStart, std::string_view AWord) {
  if (AText.size() - AStart < AWord.size()) return false;
  for (size_t I = 0; I < AWord.size(); ++I)
    if (AsciiUpper(AText[AStart + I]) != AsciiUpper(AWord[I])) return false;
  return true;
}

// apSettings stands for "ampm", which shows the settings' own two texts; the others show letters
// taken from the format.
enum TAmPmKind { apNone, apAmPm, apAP, apSettings };

// Length of the AM/PM code at AStart ("am/pm", "a/p", "ampm"), 0 when none.
size_t AmPmCode(std::string_view AFormat, size_t AStart, TAmPmKind& AKind) {
  if (SameAsciiText(AFormat, AStart, "am/pm")) {
    AKind = apAmPm;
    return 5;
  }
  if (SameAsciiText(AFormat, AStart, "ampm")) {
    AKind = apSettings;
    return 4;
  }
  if (SameAsciiText(AFormat, AStart, "a/p")) {
    AKind = apAP;
    return 3;
  }
  AKind = apNone;
  return 0;
}

// The hour usually stands before the AM/PM code, so the whole format is searched before anything
// is written. Quoted text is skipped, so that an "a/p" inside a literal does not switch to the
// 12-hour clock.
bool HasAmPmCode(std::string_view AFormat) {
  TAmPmKind Kind;
  for (size_t I = 0; I < AFormat.size();) {
    const char C = AFormat[I];
    if (C == '"' || C == '\'') {
      I = SkipQuoted(AFormat, I);
    } else {
      if ((C == 'a' || C == 'A') && AmPmCode(AFormat, I, Kind) > 0) return true;
      ++I;
    }
  }
  return false;
}

// Counts the same letter in either case, so "Dd" is a run of 2. AStart must be a valid index; the
// result is at least 1.
size_t RunLength(std::string_view AFormat, size_t AStart) {
  const char U = AsciiUpper(AFormat[AStart]);
  size_t Len = 1;
  while (AStart + Len < AFormat.size() && AsciiUpper(AFormat[AStart + Len]) == U) ++Len;
  return Len;
}

// Holds the parts of one value while its text is built. The settings are held by reference and
// must outlive the writer.
class TDateTimeWriter {
 public:
  TDateTimeWriter(TDateTime AValue, const TFormatSettings& ASettings) : FSettings(ASettings) {
    FDayOfWeek = DecodeDateFully(AValue, FYear, FMonth, FDay);
    DecodeTime(AValue, FHour, FMin, FSec, FMSec);
  }

  // The settings' formats are expanded one level deep only: they may name
  // each other ("c" in a short date format).
  void Write(std::string& AText, std::string_view AFormat, int ADepth) {
    // Depth 0 is the caller's format and depth 1 a format from the settings. A code there that
    // names a further format arrives with depth 2 and adds nothing, so formats that name each
    // other cannot recurse without end.
    if (ADepth > 1) return;
    // Tested for each format by itself: an AM/PM code in the caller's format does not change the
    // hours of a nested one.
    const bool Clock12 = HasAmPmCode(AFormat);
    char Last = 0;
    size_t I = 0;
    while (I < AFormat.size()) {
      const char C = AFormat[I];
      const char U = AsciiUpper(C);
      if (C == '"' || C == '\'') {
        const size_t End = SkipQuoted(AFormat, I);
        // Leaves out the closing quote when there is one. For a four-character "at" with its
        // quotes and End = 4, TextEnd is 3 and two characters are copied; an unclosed text is
        // copied up to End.
        const size_t TextEnd = End > I + 1 && AFormat[End - 1] == C ? End - 1 : End;
        AText.append(AFormat.substr(I + 1, TextEnd - I - 1));
        I = End;
        continue;
      }
      // The number of format characters this step consumes. It must end up at least 1 or the loop
      // would not move on. What a run has beyond its code's limit is read as a new code, so "hhh"
      // is "hh" and then "h".
      size_t Used = 1;
      const size_t Run = RunLength(AFormat, I);
      switch (U) {
        case '/':
          AddSeparator(AText, FSettings.DateSeparator);
          break;
        case ':':
          AddSeparator(AText, FSettings.TimeSeparator);
          break;
        case 'A': {
          TAmPmKind Kind;
          Used = AmPmCode(AFormat, I, Kind);
          // An "a" that starts no AM/PM code is plain text.
          if (Used == 0) {
            AText += C;
            Used = 1;
          } else {
            AddAmPm(AText, AFormat.substr(I, Used), Kind);
          }
          break;
        }
        case 'C':
          Write(AText, FSettings.ShortDateFormat, ADepth + 1);
          // At exactly midnight, to the millisecond, the date stands alone without a blank after
          // it.
          if (FHour != 0 || FMin != 0 || FSec != 0 || FMSec != 0) {
            AText += ' ';
            Write(AText, FSettings.LongTimeFormat, ADepth + 1);
          }
          break;
        case 'D':
          Used = AddDay(AText, std::min<size_t>(Run, 6), ADepth);
          break;
        case 'M':
          Used = std::min<size_t>(Run, 4);
          // After an hour, "m" and "mm" are minutes ("h:mm").
          if (Last == 'H' && Used <= 2)
            AddNumber(AText, FMin, static_cast<int>(Used));
          else
            AddMonth(AText, Used);
          break;
        case 'Y':
          // The whole run is one code. For 2005, "y" and "yy" give "05" and longer runs give
          // "2005".
          Used = Run;
          if (Run <= 2)
            AddNumber(AText, FYear % 100, 2);
          else
            AddNumber(AText, FYear, 4);
          break;
        case 'H': {
          Used = std::min<size_t>(Run, 2);
          int32_t Hour = FHour;
          if (Clock12) {
            // The 12-hour clock has no hour 0: 0 and 12 show as 12, and 13 shows as 1.
            Hour %= 12;
            if (Hour == 0) Hour = 12;
          }
          AddNumber(AText, Hour, static_cast<int>(Used));
          break;
        }
        case 'N':
          Used = std::min<size_t>(Run, 2);
          AddNumber(AText, FMin, static_cast<int>(Used));
          break;
        case 'S':
          Used = std::min<size_t>(Run, 2);
          AddNumber(AText, FSec, static_cast<int>(Used));
          break;
        case 'Z':
          // For 7 milliseconds "z" gives "7" and "zzz" gives "007".
          Used = Run >= 3 ? 3 : 1;
          AddNumber(AText, FMSec, Used == 3 ? 3 : 1);
          break;
        case 'T':
          Used = std::min<size_t>(Run, 2);
          Write(AText, Used == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, ADepth + 1);
          break;
        default:
          AText += C;
          break;
      }
      // Separators, literals and AM/PM codes leave Last alone, so in "h:mm" the "mm" still sees
      // the hour. In "h:mm mm" the first "mm" sets Last to M, and the second is the month.
      if (std::string_view("CDMYHNSZT").find(U) != std::string_view::npos) Last = U;
      I += Used;
    }
  }

 private:
  static void AddSeparator(std::string& AText, char ASeparator) {
    // A zero character means that the settings have no such separator.
    if (ASeparator != 0) AText += ASeparator;
  }

  static void AddNumber(std::string& AText, int32_t AValue, int AMinDigits) {
    // Sixteen characters hold any 32-bit number with its sign, so the conversion cannot run out of
    // room.
    char Buf[16];
    const auto Conv = std::to_chars(Buf, Buf + sizeof(Buf), AValue);
    const int Len = static_cast<int>(Conv.ptr - Buf);
    if (Len < AMinDigits) AText.append(AMinDigits - Len, '0');
    AText.append(Buf, Len);
  }

  // Returns ACount as the number of format characters used. The names are indexed from Sunday at
  // 0, since FDayOfWeek runs from 1 for Sunday to 7.
  size_t AddDay(std::string& AText, size_t ACount, int ADepth) {
    switch (ACount) {
      case 1:
      case 2:
        AddNumber(AText, FDay, static_cast<int>(ACount));
        break;
      case 3:
        AText += FSettings.ShortDayNames[FDayOfWeek - 1];
        break;
      case 4:
        AText += FSettings.LongDayNames[FDayOfWeek - 1];
        break;
      case 5:
        Write(AText, FSettings.ShortDateFormat, ADepth + 1);
        break;
      default:
        Write(AText, FSettings.LongDateFormat, ADepth + 1);
        break;
    }
    return ACount;
  }

  void AddMonth(std::string& AText, size_t ACount) {
    if (ACount <= 2)
      AddNumber(AText, FMonth, static_cast<int>(ACount));
    else
      AText += (ACount == 3 ? FSettings.ShortMonthNames : FSettings.LongMonthNames)[FMonth - 1];
  }

  // "AM/PM" and "a/p" show the half that fits in the letter case written.
  void AddAmPm(std::string& AText, std::string_view ACode, TAmPmKind AKind) {
    // Hour 0 is in the morning half and hour 12 in the afternoon half.
    const bool Morning = FHour < 12;
    switch (AKind) {
      case apAmPm:
        // In "am/pm" the halves start at 0 and 3, with the slash between them; in "a/p" they are
        // the characters at 0 and 2.
        AText.append(Morning ? ACode.substr(0, 2) : ACode.substr(3, 2));
        break;
      case apAP:
        AText += Morning ? ACode[0] : ACode[2];
        break;
      default:
        AText += Morning ? FSettings.TimeAMString : FSettings.TimePMString;
        break;
    }
  }

  const TFormatSettings& FSettings;
  int32_t FYear = 0, FMonth = 1, FDay = 1, FDayOfWeek = 1;
  int32_t FHour = 0, FMin = 0, FSec = 0, FMSec = 0;
};

}  // namespace

std::string FormatDateTime(std::string_view AFormat, TDateTime AValue, const TFormatSettings& ASettings) {
  std::string Text;
  Text.reserve(AFormat.size() + 16);
  TDateTimeWriter Writer(AValue, ASettings);
  // Depth 0 leaves room for one level of the settings' formats.
  Writer.Write(Text, AFormat, 0);
  return Text;
}

std::string DateToStr(TDateTime AValue, const TFormatSettings& ASettings) {
  // Five letters select ShortDateFormat, which is then expanded at depth 1.
  return FormatDateTime("ddddd", AValue, ASettings);
}

std::string TimeToStr(TDateTime AValue, const TFormatSettings& ASettings) {
  return FormatDateTime("tt", AValue, ASettings);
}

std::string DateTimeToStr(TDateTime AValue, const TFormatSettings& ASettings) {
  // The time part is left out at midnight, as for any "c".
  return FormatDateTime("c", AValue, ASettings);
}

}  // namespace celvane
