// The chat server and the workbook of ai_answers_screenshot.sh: writes a
// workbook whose column B asks the local AI back-end about column A in the
// language of C1, then answers every /api/chat request on 127.0.0.1 after
// a pause, printing its URL, until its standard input closes; each request
// is a line "request" on standard error.
//   ai_answers_server WORKBOOK.ods [DELAY_MS]
#include <cstdio>
#include <iostream>
#include <string>

#include "ai/AIFunctions.h"
#include "formats/all/SpreadFormats.h"
#include "formula/dozFuncRegistry.h"
#include "model/dozReaderWriter.h"
#include "model/roDadovedirad.h"
#include "tests/ai/LoopbackServer.h"

using namespace celvane;

namespace {

const char* Words[] = {"apple",   "bread",  "cheese",  "dog",     "evening", "friend",   "garden",
                       "house",   "island", "journey", "kitchen", "lamp",    "mountain", "night",
                       "orange",  "paper",  "queen",   "river",   "summer",  "table",    "umbrella",
                       "village", "window", "yellow",  "zebra"};

// Saved deferred: the cells show "Deferred" until C1 changes.
void WriteWorkbook(const std::string& AFileName) {
  TAIFunctions ai;
  ai.RegisterCustomFunctions();
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Words");
  sheet->WriteTextAt(0, 2, "French");
  sheet->WriteColWidth(1, 70, suMillimeters);
  uint32_t row = 0;
  for (const char* word : Words) {
    sheet->WriteTextAt(row, 0, word);
    const std::string a = "A" + std::to_string(row + 1);
    sheet->WriteFormulaAt(row, 1, "ASK_LOCAL2(" + a + ",$C$1,\"Translate into this language\")");
    ++row;
  }
  book.CalcFormulas();
  book.WriteToFile(AFileName, sfOpenDocument, true);
}

// "Input1: apple; Input2: German" gives "apple, in German".
std::string Answer(const std::string& ASystem) {
  const size_t first = ASystem.find("Input1: ");
  const size_t second = ASystem.find("; Input2: ");
  const size_t end = ASystem.find("\r\nInstructions: ");
  if (first == std::string::npos || second == std::string::npos || end == std::string::npos) return "?";
  return ASystem.substr(first + 8, second - first - 8) + ", in " +
         ASystem.substr(second + 10, end - second - 10);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ai_answers_server WORKBOOK.ods [DELAY_MS]\n");
    return 2;
  }
  RegisterSpreadsheetFormats();
  GetBuiltInExpressionManager();
  WriteWorkbook(argv[1]);
  FreeBuiltInExpressionManager();
  const int delay = argc > 2 ? std::stoi(argv[2]) : 400;
  testing::TLoopbackServer server([delay](const testing::TRecordedRequest& ARequest) {
    // One line per request on standard error, for counting what the program asked.
    std::fprintf(stderr, "request\n");
    std::string system;
    const size_t at = ARequest.Body.find("\"content\": \"");
    if (at != std::string::npos) system = ARequest.Body.substr(at);
    // The body's JSON escapes CR LF as \r\n.
    for (size_t p; (p = system.find("\\r\\n")) != std::string::npos;) system.replace(p, 4, "\r\n");
    return testing::OllamaChatAnswer(Answer(system)).Late(delay);
  });
  std::printf("%s\n", server.URL().c_str());
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  FinalizeFormatRegistry();
  return 0;
}
