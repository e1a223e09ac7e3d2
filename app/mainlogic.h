#pragma once
// The main window's rules that need no window: the file dialogs' filters and
// the formats behind their entries, the caption, the names Save and Export use.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/dozReaderWriter.h"

namespace celvane {

// The formats the file dialogs list first, in this order, as far as they are
// registered: Excel 2007+, 97-2003, 5, 2.1, Excel 2003 XML, OpenDocument, CSV, SYLK, HTML.
TsSpreadFormatIDArray FormatPriorityList();
// The registered format with that technical name; -1 when none.
TsSpreadFormatID FindFormatByTechnicalName(std::string_view AName);
// The reader of password-protected .xlsx packages (a user format that reads
// .xlsx and writes nothing); -1 when it is not registered.
TsSpreadFormatID DecryptingOOXMLFormatID();

struct TFileDialogFilter {
  // Qt name filters, "Name (*.a *.b)", in dialog order.
  std::vector<std::string> NameFilters;
  // How many leading entries cover several formats (their files are detected).
  int32_t DetectEntries = 0;
  // The format of every later entry, in order.
  TsSpreadFormatIDArray FormatIDs;
  // -1 for a detecting entry or an index outside the list.
  TsSpreadFormatID FormatOfEntry(int32_t AIndex) const;
  // The first entry of AFormat; -1 when it has none.
  int32_t EntryOfFormat(TsSpreadFormatID AFormat) const;
};

// "All spreadsheet files", "All Excel files", then every readable format; an
// .xlsx entry reads with the decrypting reader when there is one.
TFileDialogFilter BuildOpenFilter();
// Every writable format.
TFileDialogFilter BuildSaveFilter();
// The registry's "Name|mask|Name|mask" as Qt name filters.
std::vector<std::string> QtNameFilters(std::string_view ARegistryFilter);

// "<file name> - Quorvel Celvane", without the folder; "Untitled <n> - Quorvel
// Celvane" for the window's n-th new workbook.
std::string MainCaption(const std::string& AFileName, int32_t AUntitledNumber);
// The file name with ".csv" for its extension; ".csv" alone without a name.
std::string ExportFileName(const std::string& ASourceFileName);
// Where Save as and Export write and in which format: a typed extension that a writable format has decides
// (AChosen when it is one of them, else the first of AOrder); a name whose extension none has gets AChosen's.
struct TSaveTarget {
  std::string FileName;
  TsSpreadFormatID FormatID = -1;
};
TSaveTarget SaveTargetFor(const std::string& AFileName, TsSpreadFormatID AChosen,
                          const TsSpreadFormatIDArray& AOrder);
// The format Save writes into AFileName: the workbook's own when it can be
// written, else the first the extension names; -1 when none fits.
TsSpreadFormatID SaveFormatFor(const std::string& AFileName, TsSpreadFormatID AWorkbookFormat);

}  // namespace celvane
