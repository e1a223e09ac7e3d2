/*
 * Unzips package parts through one unzipper kept between calls, and passes each distinct problem
 * it reports to the workbook once. XML parsing goes straight to the free function.
 */
#include "formats/package/dozXMLCommon.h"

#include <algorithm>

#include "model/roDadovedirad.h"

namespace celvane {

void TsSpreadXMLReader::ReadXMLStream(std::unique_ptr<TXMLDocument>& ADoc, TStream& AStream) {
  celvane::ReadXMLStream(ADoc, AStream);
}

bool TsSpreadXMLReader::UnzipPart(TStream& APackage, const std::string& AEntryName, TStream& ADest) {
  const int64_t size = APackage.Size();
  // The size is compared as well as the address, so a stream that has changed size gets a new
  // unzipper.
  if (!FUnzipper || FUnzipper->InputStream != &APackage || FUnzipperPackageSize != size) {
    FUnzipper = std::make_unique<TStreamUnzipper>(APackage);
    FUnzipperPackageSize = size;
  }
  const int64_t start = ADest.Position();
  const bool found = FUnzipper->UnzipFile(AEntryName, ADest);
  // Goes back to where the part begins, found or not, so the caller can read from there.
  ADest.SetPosition(start);
  std::vector<std::string> problems = std::move(FUnzipper->Problems);
  FUnzipper->Problems.clear();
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
