// The sheet's formula operations: writing, reading, attaching and copying
// formulas, token formulas for the binary formats, and calculating one formula
// into its cell.
#include <memory>
#include <string>
#include <vector>

#include "formula/dozEvalContext.h"
#include "formula/dozExprNodes.h"
#include "formula/dozExprParser.h"
#include "formula/dozKeptFormulas.h"
#include "formula/dozSharedTree.h"
#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "model/strings/dozstrings_worksheet.h"
#include "runtime/Exceptions.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

TsFormulaParserPtr NewParser(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol) {
  TsFormulaParserPtr parser(
      new TsSpreadsheetParser(ASheet, static_cast<int32_t>(ARow), static_cast<int32_t>(ACol)));
  parser->AddDefinedNames();
  return parser;
}

// Parses the stored text when the formula has no tree yet; raises what the parser raises.
void EnsureParser(TsWorksheet* ASheet, TsFormula& AFormula) {
  if (AFormula.Parser) return;
  if (AFormula.Kept()) throw EExprParser(std::string(rsKeptFormulaNoTree));
  TsFormulaParserPtr parser = NewParser(ASheet, AFormula.Row, AFormula.Col);
  parser->SetExpression(fdExcelA1, AFormula.Text());
  AFormula.Parser = std::move(parser);
}

// Re-maps the sheet indexes of 3-D tokens from the source workbook to the
// sheets of the same names in the destination; a sheet the destination lacks
// turns the reference into #REF!.
void RemapSheets(TsRPNFormula& AFormula, const TsWorkbook* AFrom, const TsWorkbook* ATo) {
  if (AFrom == ATo) return;
  const auto remap = [&](int32_t AIndex) {
    const TsWorksheet* sheet = AFrom ? AFrom->GetWorksheetByIndex(AIndex) : nullptr;
    return sheet && ATo ? ATo->GetWorksheetIndexByName(sheet->Name()) : -1;
  };
  for (TsFormulaElement& e : AFormula) {
    if (e.Kind != fekCell3d && e.Kind != fekCellRef3d && e.Kind != fekCellRange3d) continue;
    const int32_t s1 = remap(e.Sheet);
    const int32_t s2 = (e.Sheet2 != -1 && e.Sheet2 != e.Sheet) ? remap(e.Sheet2) : s1;
    if (s1 < 0 || s2 < 0) {
      TsFormulaElement err;
      err.Kind = fekErr;
      err.IntData = errIllegalRef;
      e = err;
      continue;
    }
    if (e.Sheet2 != -1) e.Sheet2 = s2;
    e.Sheet = s1;
  }
}

}  // namespace

// ------------------------------------------------------------ writing and reading

bool TsWorksheet::ParseFormulaForWrite(uint32_t ARow, uint32_t ACol, std::string_view AFormula,
                                       bool ALocalized, bool AR1C1, TsFormulaParserPtr& AParser,
                                       std::string& AText) {
  try {
    AParser = NewParser(this, ARow, ACol);
    if (ALocalized) {
      AParser->SetExpression(fdLocalized, AFormula);
    } else if (AR1C1) {
      // R1C1 text counts from the formula's cell, which need not exist yet.
      TCell base;
      base.Row = ARow;
      base.Col = ACol;
      AParser->SetR1C1Expression(&base, AFormula);
    } else {
      AParser->SetExpression(fdExcelA1, AFormula);
    }
    AText = AParser->GetExpression(fdExcelA1);
    return true;
  } catch (const std::exception& e) {
    AParser.reset();
    if (FWorkbook->IOState() == iosIdle) throw;
    FWorkbook->AddCellProblem(Format(rsFormulaNotRead, e.what()), Name() + "!" + GetCellString(ARow, ACol));
    return false;
  }
}

void TsWorksheet::StoreFormula(PCell ACell, std::string AText, TsFormulaParserPtr AParser) {
  if (AParser) {
    if (AParser->Has3DLinks())
      ACell->Flags.Include(cf3dFormula);
    else
      ACell->Flags.Exclude(cf3dFormula);
  }
  PsFormula formula = nullptr;
  AccountFormulaChange([&] { formula = FFormulas->AddFormula(ACell->Row, ACell->Col, AText); });
  // A tree costs several hundred bytes: a formula keeps one of its own only
  // when its text's shared tree cannot serve it, and a file's formula not even
  // then (its tree is made again when it is first calculated or rendered).
  AParser = TsSharedTree::Offer(*this, *formula, std::move(AParser));
  if (!Reading()) formula->Parser = std::move(AParser);
  ACell->Flags.Include(cfHasFormula);
  ChangedCell(ACell->Row, ACell->Col);
}

void TsWorksheet::StoreServedFormula(PCell ACell, const TsFormulaText& AText) {
  // The text is held by the store too; the copy keeps it while the store changes.
  const TsFormulaText text = AText;
  AccountFormulaChange([&] { FFormulas->AddFormula(ACell->Row, ACell->Col, text); });
  ACell->Flags.Exclude(cf3dFormula);
  ACell->Flags.Include(cfHasFormula);
  ChangedCell(ACell->Row, ACell->Col);
}

void TsWorksheet::WriteFormula(PCell ACell, std::string_view AFormula, bool ALocalized, bool AR1C1) {
  if (!ACell) return;
  if (AFormula.empty()) {
    DeleteFormula(ACell);
    ChangedCell(ACell->Row, ACell->Col);
    return;
  }
  if (AFormula.front() == '=') AFormula.remove_prefix(1);
  if (!FWorkbook || FWorkbook->Options().Contains(boIgnoreFormulas)) {
    StoreFormula(ACell, std::string(AFormula), nullptr);
    return;
  }
  // The text of the formula above it in the column, read at its own row, needs no parse.
  if (!ALocalized && !AR1C1) {
    if (const TsFormulaText* served = TsSharedTree::ServingText(*this, ACell->Row, ACell->Col, AFormula)) {
      StoreServedFormula(ACell, *served);
      return;
    }
  }
  TsFormulaParserPtr parser;
  std::string text;
  if (ParseFormulaForWrite(ACell->Row, ACell->Col, AFormula, ALocalized, AR1C1, parser, text))
    StoreFormula(ACell, std::move(text), std::move(parser));
  else if (!ALocalized)
    KeepFormula(ACell, AFormula, AR1C1 ? fdExcelR1C1 : fdExcelA1);
}

TsFormulaParserPtr TsWorksheet::ParseTypedFormula(uint32_t ARow, uint32_t ACol, std::string_view AFormula) {
  TsFormulaParserPtr parser = NewParser(this, ARow, ACol);
  parser->SetExpression(fdLocalized, AFormula);
  return parser;
}

void TsWorksheet::WriteParsedFormula(PCell ACell, TsFormulaParserPtr AParser) {
  if (!ACell || !AParser) return;
  std::string text = AParser->GetExpression(fdExcelA1);
  // A tree made for another cell would render its references from there.
  if (AParser->Worksheet() != this || AParser->Row() != static_cast<int32_t>(ACell->Row) ||
      AParser->Col() != static_cast<int32_t>(ACell->Col))
    WriteFormula(ACell, text);
  else
    StoreFormula(ACell, std::move(text), std::move(AParser));
}

void TsWorksheet::KeepFormula(PCell ACell, std::string_view AText, TsFormulaDialect ADialect) {
  if (!ACell) return;
  if (!AText.empty() && AText.front() == '=') AText.remove_prefix(1);
  if (AText.empty()) return;
  AccountFormulaChange([&] { FFormulas->AddKeptFormula(ACell->Row, ACell->Col, AText, ADialect); });
  ACell->Flags.Include(cfHasFormula);
  ACell->Flags.Exclude(cf3dFormula);
  ChangedCell(ACell->Row, ACell->Col);
}

const TsFormula* TsWorksheet::KeptFormula(const TCell* ACell) const {
  if (!ACell || !ACell->Flags.Contains(cfHasFormula)) return nullptr;
  const TsFormula* formula = FFormulas->FindFormulaOfCell(ACell);
  return formula && formula->Kept() ? formula : nullptr;
}

std::string TsWorksheet::KeptFormulaInDialect(const TCell* ACell, TsFormulaDialect ADialect,
                                              bool* AUndefinedName) const {
  if (AUndefinedName) *AUndefinedName = false;
  const TsFormula* kept = KeptFormula(ACell);
  if (!kept) return {};
  std::string text = kept->Text();
  const TsFormulaDialect own = kept->KeptDialect();
  const PCell cell = const_cast<PCell>(ACell);
  try {
    TsFormulaParserPtr parser = NewParser(const_cast<TsWorksheet*>(this), ACell->Row, ACell->Col);
    parser->SetCarryUnknownNames(true);
    if (own == fdExcelR1C1)
      parser->SetR1C1Expression(cell, text);
    else
      parser->SetExpression(own, text);
    if (AUndefinedName) *AUndefinedName = parser->CarriedUndefinedName();
    if (ADialect == own) return text;
    return ADialect == fdExcelR1C1 ? parser->GetR1C1Expression(cell) : parser->GetExpression(ADialect);
  } catch (const Exception&) {
    // What the parser cannot read goes back only to its own dialect.
    return ADialect == own ? text : std::string();
  }
}

TsFormulaParserPtr TsWorksheet::ParseStoredFormula(uint32_t ARow, uint32_t ACol, const std::string& AText) {
  if (AText.empty() || !FWorkbook) return nullptr;
  try {
    TsFormulaParserPtr parser = NewParser(this, ARow, ACol);
    parser->SetExpression(fdExcelA1, AText);
    return parser;
  } catch (const Exception&) {
    // Its calculation reports the broken text.
    return nullptr;
  }
}

void TsWorksheet::ParseFormulaTexts() {
  if (!FWorkbook || FWorkbook->Options().Contains(boIgnoreFormulas)) return;
  for (PsFormula f : FFormulas->GetEnumerator())
    if (!f->Parser && !f->Kept()) f->Parser = ParseStoredFormula(f->Row, f->Col, f->Text());
}

PCell TsWorksheet::WriteFormulaAt(uint32_t ARow, uint32_t ACol, std::string_view AFormula, bool ALocalized,
                                  bool AR1C1) {
  PCell cell = FindCell(ARow, ACol);
  if (cell || AFormula.empty() || !FWorkbook || FWorkbook->Options().Contains(boIgnoreFormulas)) {
    if (!cell) cell = AddCell(ARow, ACol);
    WriteFormula(cell, AFormula, ALocalized, AR1C1);
    return cell;
  }
  // The text is parsed before the cell is made, so a text that raises leaves no cell behind.
  if (AFormula.front() == '=') AFormula.remove_prefix(1);
  if (!ALocalized && !AR1C1) {
    if (const TsFormulaText* served = TsSharedTree::ServingText(*this, ARow, ACol, AFormula)) {
      cell = AddCell(ARow, ACol);
      StoreServedFormula(cell, *served);
      return cell;
    }
  }
  TsFormulaParserPtr parser;
  std::string text;
  const bool parsed = ParseFormulaForWrite(ARow, ACol, AFormula, ALocalized, AR1C1, parser, text);
  // A reader that logged the error still gets the cell for the formula's stored value.
  cell = AddCell(ARow, ACol);
  if (parsed)
    StoreFormula(cell, std::move(text), std::move(parser));
  else if (!ALocalized)
    KeepFormula(cell, AFormula, AR1C1 ? fdExcelR1C1 : fdExcelA1);
  return cell;
}

std::string TsWorksheet::ReadFormula(const TCell* ACell) const {
  const TsFormula* formula = FFormulas->FindFormulaOfCell(ACell);
  if (!formula) return {};
  if (!formula->HasText() && formula->Parser) return formula->Parser->GetExpression(fdExcelA1);
  return formula->Text();
}

std::string TsWorksheet::ReadFormulaInDialect(const TCell* ACell, TsFormulaDialect ADialect) const {
  if (!HasFormula(ACell)) return {};
  TsFormula* formula = FFormulas->FindFormulaOfCell(ACell);
  if (!formula) return {};
  if (formula->Kept()) return KeptFormulaInDialect(ACell, ADialect);
  try {
    // The tree is made on first use, as for a calculation.
    EnsureParser(const_cast<TsWorksheet*>(this), *formula);
  } catch (const Exception&) {
    return formula->Text();
  }
  if (ADialect == fdExcelR1C1) return formula->Parser->GetR1C1Expression(const_cast<PCell>(ACell));
  return formula->Parser->GetExpression(ADialect);
}

std::string TsWorksheet::ReadFormulaAsString(const TCell* ACell, bool ALocalized) const {
  if (!HasFormula(ACell)) return {};
  const TsFormula* formula = FFormulas->FindFormulaOfCell(ACell);
  if (!formula) return {};
  if (formula->Kept()) return formula->Text();
  if (ALocalized && !formula->Parser) return ReadFormulaInDialect(ACell, fdLocalized);
  if (formula->Parser && formula->Parser->ExprRoot())
    return formula->Parser->GetExpression(ALocalized ? fdLocalized : fdExcelA1);
  return formula->Text();
}

void TsWorksheet::AttachFormula(PCell ACell, PsFormula AFormula) {
  if (!ACell) return;
  if (!AFormula) {
    DeleteFormula(ACell);
    return;
  }
  if (AFormula->Row != ACell->Row || AFormula->Col != ACell->Col) {
    // The record is keyed by its position: one of this store must be moved, not just relabelled.
    if (FFormulas->FindFormula(AFormula->Row, AFormula->Col) == AFormula)
      FFormulas->Exchange(AFormula->Row, AFormula->Col, ACell->Row, ACell->Col);
    else
      TsRowColKey<TsFormula>::Set(*AFormula, ACell->Row, ACell->Col);
  }
  ACell->Flags.Include(cfHasFormula);
  if (AFormula->Parser && AFormula->Parser->Has3DLinks()) ACell->Flags.Include(cf3dFormula);
}

void TsWorksheet::CopyFormula(PCell AFromCell, PCell AToCell, TsWorksheet* AFromSheet) {
  if (!AFromCell || !AToCell) return;
  TsWorksheet* dest = this;
  // The destination's own formula goes even when the source has none to give.
  dest->DropFormula(AToCell);
  TsWorksheet* source = AFromSheet ? AFromSheet : this;
  if (HasFormula(AFromCell)) {
    TsFormula* from = source->Formulas().FindFormulaOfCell(AFromCell);
    if (from) {
      const bool ignore = source->FWorkbook && source->FWorkbook->Options().Contains(boIgnoreFormulas);
      if (from->Kept()) {
        // Without a tree the relative references are moved by the text.
        dest->KeepFormula(AToCell,
                          RebaseKeptFormula(from->Text(), from->KeptDialect(), AFromCell->Row, AFromCell->Col,
                                            AToCell->Row, AToCell->Col),
                          from->KeptDialect());
        return;
      }
      if (ignore || (dest->FWorkbook && dest->FWorkbook->Options().Contains(boIgnoreFormulas))) {
        // Nothing is parsed: the text is all there is to copy.
        PsFormula to = nullptr;
        dest->AccountFormulaChange(
            [&] { to = dest->Formulas().AddFormula(AToCell->Row, AToCell->Col, from->Text()); });
        dest->AttachFormula(AToCell, to);
      } else if (AFromCell->Col == AToCell->Col && TsSharedTree::MovesAsText(*source, *from)) {
        // Down or up its column, the formula is its text read at the new row: no tree to move.
        PsFormula to = nullptr;
        dest->AccountFormulaChange([&] {
          to = dest->Formulas().AddFormula(AToCell->Row, AToCell->Col, from->SharedText().Str(AToCell->Row));
        });
        dest->AttachFormula(AToCell, to);
        AToCell->Flags.Exclude(cf3dFormula);
      } else {
        EnsureParser(source, *from);
        TsFormula* to = nullptr;
        dest->AccountFormulaChange([&] {
          to = dest->Formulas().AddFormula(AToCell->Row, AToCell->Col, std::string(),
                                           NewParser(dest, AToCell->Row, AToCell->Col));
        });
        try {
          from->Parser->SetCopyCells(AFromCell, AToCell);
          TsRPNFormula rpn = from->Parser->GetRPNFormula();
          from->Parser->SetCopyCells(nullptr, nullptr);
          RemapSheets(rpn, source->FWorkbook, dest->FWorkbook);
          to->Parser->SetRPNFormula(rpn);
          dest->Formulas().SetFormulaText(*to, to->Parser->GetExpression(fdExcelA1));
        } catch (...) {
          from->Parser->SetCopyCells(nullptr, nullptr);
          dest->AccountFormulaChange([&] { dest->Formulas().DeleteFormula(AToCell->Row, AToCell->Col); });
          throw;
        }
        dest->AttachFormula(AToCell, to);
        to->Parser = TsSharedTree::Offer(*dest, *to, std::move(to->Parser));
        if (dest->Reading()) to->Parser.reset();
      }
    }
  }
  dest->ChangedCell(AToCell->Row, AToCell->Col);
}

void TsWorksheet::CopyFormulaAt(PCell AFromCell, uint32_t ARow, uint32_t ACol, TsWorksheet* AFromSheet) {
  CopyFormula(AFromCell, GetCell(ARow, ACol), AFromSheet);
}

TsRPNFormula TsWorksheet::BuildRPNFormula(PCell ACell, PCell ADestCell) {
  if (!HasFormula(ACell)) return {};
  TsFormula* formula = FFormulas->FindFormulaOfCell(ACell);
  if (!formula) return {};
  EnsureParser(this, *formula);
  if (!ADestCell) return formula->Parser->GetRPNFormula();
  formula->Parser->SetCopyCells(ACell, ADestCell);
  TsRPNFormula result;
  try {
    result = formula->Parser->GetRPNFormula();
  } catch (...) {
    formula->Parser->SetCopyCells(nullptr, nullptr);
    throw;
  }
  formula->Parser->SetCopyCells(nullptr, nullptr);
  return result;
}

// ------------------------------------------------------------ calculating

TsFormulaParserPtr TsWorksheet::KeptFormulaTree(const TsFormula& AFormula) {
  if (AFormula.KeptDialect() != fdOpenDocument) return nullptr;
  const TsOtherFileReferences refs = FindOtherFileReferences(AFormula.Text());
  if (refs.Files.empty()) return nullptr;
  try {
    TsFormulaParserPtr parser = NewParser(this, AFormula.Row, AFormula.Col);
    parser->SetExpression(fdOpenDocument, refs.Text);
    return parser;
  } catch (const Exception&) {
    return nullptr;
  }
}

void TsWorksheet::EnsureFormulaParser(TsFormula& AFormula) {
  EnsureParser(this, AFormula);
}

void TsWorksheet::CalcFormula(PsFormula AFormula) {
  if (!FWorkbook) return;
  TsEvaluationContext context(FWorkbook);
  CalcFormula(AFormula, context);
}

void TsWorksheet::CalcFormula(PsFormula AFormula, TsEvaluationContext& AContext) {
  if (!AFormula || !FWorkbook || FWorkbook->Options().Contains(boIgnoreFormulas)) return;
  if (!AFormula->HasText() && !AFormula->Parser) throw ECalcEngine(std::string(rsNoFormula));
  // A kept formula keeps the file's value. Only references into other files
  // have a meaning here: once the file is open they read #REF!.
  TsFormulaParserPtr keptTree = AFormula->Kept() && !Reading() ? KeptFormulaTree(*AFormula) : nullptr;
  if (AFormula->Kept() && !keptTree) {
    AFormula->CalcState = csCalculated;
    return;
  }
  AFormula->CalcState = csCalculating;
  TsExpressionResult res;
  // Whatever goes wrong stays in this formula: its cell shows an error and the caller goes on.
  try {
    const TsFormulaScope current(AContext, AFormula);
    if (keptTree) {
      res = keptTree->Evaluate(AContext);
    } else {
      const TsFormulaTreeScope tree(*this, *AFormula);
      res = tree.Parser().Evaluate(AContext);
    }
    if (!AFormula->HasText())
      FFormulas->SetFormulaText(*AFormula, AFormula->Parser->GetExpression(fdExcelA1));
  } catch (const EZeroDivide&) {
    res = ErrorResult(errDivideByZero);
  } catch (const EMathError&) {
    res = ErrorResult(errOverflow);
  } catch (const EConvertError&) {
    res = ErrorResult(errWrongType);
  } catch (const std::exception& e) {
    FWorkbook->AddErrorMsg(e.what());
    res = ErrorResult(errIllegalRef);
  } catch (...) {
    FWorkbook->AddErrorMsgFmt(rsUnknownCalcFailure, GetCellString(AFormula->Row, AFormula->Col));
    res = ErrorResult(errIllegalRef);
  }

  TsSpreadsheetParser* parser = AFormula->Parser.get();
  PCell cell = parser ? parser->ResultCell : nullptr;
  if (!cell || parser->ResultCellStamp != FCells->ChangeCount() || cell->Row != AFormula->Row ||
      cell->Col != AFormula->Col) {
    // Formulas are calculated in the order of their cells: the search starts where the last one ended.
    cell = FCells->FindNear(AFormula->Row, AFormula->Col, AContext.ResultCellFinger());
    if (!cell) cell = AddCell(AFormula->Row, AFormula->Col);
    if (parser) {
      parser->ResultCell = cell;
      parser->ResultCellStamp = FCells->ChangeCount();
    }
  }
  try {
    WriteResult(cell, res);
  } catch (...) {
    AFormula->CalcState = csCalculated;
    throw;
  }
  AFormula->CalcState = csCalculated;
}

}  // namespace celvane
