/*
 * Chooses where temporary data live by the workbook's options: a named file, a buffered stream or
 * plain memory, the file winning when both options are set. Destroying a stream also removes its
 * file, if it has a named one.
 */
#include <unistd.h>

#include "formats/package/dozXMLCommon.h"
#include "model/dozStreams.h"

namespace celvane {

TTempStream CreateTempStream(const TsBasicWorkbook& AWorkbook, const std::string& AFileNameStem) {
  const TsWorkbookOptions options = AWorkbook.Options();
  if (options.Contains(boFileStream))
    return TTempStream(
        CreateTempFileStream(GetTempDir(), AFileNameStem.empty() ? "TMP" : AFileNameStem).release());
  // The buffered stream makes its own private file only when it spills.
  if (options.Contains(boBufStream)) return TTempStream(TBufStream::CreateTemp("").release());
  return TTempStream(new TMemoryStream());
}

void DestroyTempStream(TStream* AStream) {
  if (const auto* file = dynamic_cast<TFileStream*>(AStream)) {
    // Copied before the delete, because the stream and its name are gone when the file is
    // unlinked.
    const std::string name = file->FileName();
    delete AStream;
    if (!name.empty()) ::unlink(name.c_str());
    return;
  }
  delete AStream;
}

}  // namespace celvane
