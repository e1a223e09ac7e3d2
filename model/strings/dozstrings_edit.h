/*
 * Keeps the fixed English texts of editing as inline constants, so that the sources including them
 * share one definition of each. The search engine takes its replace names from here when it opens
 * sheet edits and the undo group around them.
 */
#pragma once
// Messages of the edit path: why an edit was refused, and the names of its undo steps.

namespace celvane {

// The three protection texts go from the narrowest scope to the widest: one cell, one sheet, the
// workbook's structure. None takes an argument.
inline constexpr const char* rsCellProtected = "This cell is protected from editing.";
inline constexpr const char* rsSheetProtected = "This worksheet is protected.";
inline constexpr const char* rsWorkbookStructureProtected = "The structure of this workbook is protected.";
inline constexpr const char* rsCellsOffSheet =
    "Cells with content cannot be pushed off the end of the sheet.";

// Step names: the Edit menu shows "Undo " or "Redo " before them.
inline constexpr const char* rsStepTyping = "Typing in %s";
// From here on the step names are complete as they stand; only the typing step has a placeholder
// and must be formatted with one string first.
inline constexpr const char* rsStepDelete = "Delete";
inline constexpr const char* rsStepPaste = "Paste";
inline constexpr const char* rsStepCut = "Cut";
inline constexpr const char* rsStepMove = "Move";
inline constexpr const char* rsStepCopy = "Copy";
inline constexpr const char* rsStepSort = "Sort";
// Names the edit that TsSearchEngine::EditFor opens for a single cell when no per-sheet edits are
// being held open.
inline constexpr const char* rsStepReplace = "Replace";
// Names the undo group around a TsSearchEngine::Replace run, and the per-sheet edits that an
// unconfirmed replace-all run holds open.
inline constexpr const char* rsStepReplaceAll = "Replace all";
inline constexpr const char* rsStepInsertRows = "Insert rows";
inline constexpr const char* rsStepDeleteRows = "Delete rows";
inline constexpr const char* rsStepInsertCols = "Insert columns";
inline constexpr const char* rsStepDeleteCols = "Delete columns";
inline constexpr const char* rsStepRowHeight = "Row height";
inline constexpr const char* rsStepColWidth = "Column width";
inline constexpr const char* rsStepHideShow = "Hide or show";
inline constexpr const char* rsStepFreeze = "Freeze panes";
inline constexpr const char* rsStepAddPageBreak = "Add page break";
inline constexpr const char* rsStepRemovePageBreak = "Remove page break";
inline constexpr const char* rsStepPageSetup = "Page setup";
inline constexpr const char* rsStepAddSheet = "Add sheet";
inline constexpr const char* rsStepDeleteSheet = "Delete sheet";
inline constexpr const char* rsStepRenameSheet = "Rename sheet";
inline constexpr const char* rsStepMoveSheet = "Move sheet";
inline constexpr const char* rsStepCopySheet = "Copy sheet";
inline constexpr const char* rsStepComment = "Comment";
inline constexpr const char* rsStepHyperlink = "Hyperlink";
inline constexpr const char* rsStepPasteCustom = "Paste (Custom)";
inline constexpr const char* rsStepFormat = "Format";
inline constexpr const char* rsStepBorders = "Borders";
inline constexpr const char* rsStepFill = "Fill";
inline constexpr const char* rsStepTabColor = "Tab colour";

}  // namespace celvane
