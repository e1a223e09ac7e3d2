// Writes the seed corpus of the compound-file fuzz target into the folder named
// on the command line (tools/write_fuzz_seeds.sh runs it into tests/data/fuzz/ole):
// hand-made files whole and damaged, LibreOffice files whole and cut, one file
// of our own writer and one that is no compound file.
#include <cstdio>
#include <fstream>
#include <string>

#include "formats/biff/dozOLEBasic.h"
#include "tests/formats/biff/ole_fixtures.h"

int main(int argc, char** argv) {
  using namespace celvane;
  using namespace celvane::ole_fixtures;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  bool ok = true;
  const auto save = [&](const std::string& AName, const std::string& ABytes) {
    if (!ok) return;
    std::ofstream out(folder + "/" + AName, std::ios::binary);
    out << ABytes;
    if (!out) {
      std::fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), AName.c_str());
      ok = false;
    }
  };
  for (const THostile& c : HostileFiles()) save(std::string("hostile_") + c.Name + ".cfb", c.Bytes);
  for (const TPassedOver& c : PassedOverFiles()) save(std::string("passed_over_") + c.Name + ".cfb", c.Bytes);
  save("lo_small.xls", Fixture("lo_small.xls"));
  save("lo_rows_cut.xls", Fixture("lo_rows.xls").substr(0, 30000));
  save("valid_v3_normal.cfb", MakeImage(Pattern(5000)).Bytes());
  save("valid_v3_mini.cfb", MakeImage(Pattern(300)).Bytes());
  save("valid_v4_mini.cfb", MakeImage(Pattern(1000), 12, 4).Bytes());
  save("valid_storage.cfb", MakeStorageImage().Bytes());
  TMemoryStream document("0123456789");
  TMemoryStream written;
  TOLEStorage::WriteOLEStream(written, document, "Workbook");
  save("written_10_bytes.cfb", written.DataString());
  save("not_ole.bin", "plain text, no compound file");
  return ok ? 0 : 1;
}
