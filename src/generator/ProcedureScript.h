// The script block of one table: for its insert, update and delete
// procedures, and its select procedure when asked, the lines that make each
// procedure exist with its new text (in the style the options ask for), and
// its grant.
#pragma once

#include "catalog/Definitions.h"
#include "generator/Lists.h"
#include "generator/ProcedureOptions.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace quillet {

// Where the block's lines go. Every appended text is followed by CR LF; a
// text holding CR LF pairs itself becomes several lines.
class ScriptWriter {
 public:
  virtual ~ScriptWriter() = default;
  virtual void AddLine(std::string_view text) = 0;
  void AddBlankLine() { AddLine({}); }
  // Replaces each "%s" of format, in order, by the next argument, copied
  // unchanged (an argument's own "%" stays as it is).
  void AddFormattedLine(std::string_view format, std::initializer_list<std::string_view> arguments);

 private:
  std::string line_;  // the line in hand of AddFormattedLine
};

// A writer that collects the lines into one text.
class TextScript final : public ScriptWriter {
 public:
  void AddLine(std::string_view text) override;
  std::string& Text() { return text_; }

 private:
  std::string text_;
};

// The table's name without its owner, as the catalog gave it: what the
// procedures are named after and the statements name. Never taken from the
// entry text, whose full stops may belong to the name.
const std::string& ShortTableName(const TableDefinitions& table);

// Appends the block of the table, built from its loaded definitions, to
// writer, with groupName as the grantee (see Grantee). Cannot fail: every
// definition set has a block.
void WriteProcedureBlock(ScriptWriter& writer, const TableDefinitions& table, const ProcedureOptions& options,
                         std::string_view groupName);

// The same with the table's column texts made by the caller (TextsOfColumns),
// who needs them for the table's findings too.
void WriteProcedureBlock(ScriptWriter& writer, const TableDefinitions& table, const ColumnTexts& texts,
                         const ProcedureOptions& options, std::string_view groupName);

}  // namespace quillet
