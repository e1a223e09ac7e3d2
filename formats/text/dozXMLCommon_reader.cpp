/*
 * Reading helpers for XML packages: one parses a stream into a document, the other unpacks an
 * entry and logs each distinct package problem once per reader.
 */
#include "formats/text/dozXMLCommon.h"

#include <algorithm>

#include "model/roDadovedirad.h"

namespace celvane {

void TsSpreadXMLReader::ReadXMLStream(std::unique_ptr<TXMLDocument>& ADoc, TStream& AStream) {
  // The qualifier selects the namespace's function; unqualified, the name would find this method.
  celvane::ReadXMLStream(ADoc, AStream);
}

bool TsSpreadXMLReader::UnzipPart(TStream& APackage, const std::string& AEntryName, TStream& ADest) {
  std::vector<std::string> problems;
  const bool found = UnzipToStream(APackage, AEntryName, ADest, &problems);
  for (std::string& problem : problems) {
    if (std::find(FLoggedPackageProblems.begin(), FLoggedPackageProblems.end(), problem) !=
        FLoggedPackageProblems.end())
      continue;
    FWorkbook->AddErrorMsg(problem);
    FLoggedPackageProblems.push_back(std::move(problem));
  }
  return found;
}

}  // namespace celvane
