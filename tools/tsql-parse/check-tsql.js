#!/usr/bin/env node
// Checks that a Transact-SQL script parses. The script is split into batches
// at lines that are exactly "go" (as sqlcmd does), and each batch is parsed
// on its own with the T-SQL grammar of antlr4ts-sql. Prints every batch with
// a syntax error and exits 1 when there is one; exits 2 on a usage or read
// error.
'use strict';

const fs = require('fs');
// antlr4ts is pinned to 0.5.0-alpha.4 in package.json: its "latest" tag,
// 0.5.0-dev, fails to load (a circular require in antlr4ts/tree/xpath).
const { antlr4tsSQL, SQLDialect } = require('antlr4ts-sql');

// Reads the file as UTF-8 when it is valid UTF-8, otherwise as Latin-1 (the
// script may be written in an 8-bit character set).
function readScript(path) {
  const bytes = fs.readFileSync(path);
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return bytes.toString('latin1');
  }
}

// The batches of a script, each with the line number it starts on.
function splitBatches(text) {
  const batches = [];
  let lines = [];
  let start = 1;
  text.split('\n').forEach((raw, index) => {
    const line = raw.endsWith('\r') ? raw.slice(0, -1) : raw;
    if (line === 'go') {
      batches.push({ start, text: lines.join('\n') });
      lines = [];
      start = index + 2;
    } else {
      lines.push(line);
    }
  });
  if (lines.some((line) => line.trim() !== '')) batches.push({ start, text: lines.join('\n') });
  return batches;
}

// The syntax errors of one batch, as "line:column message" texts counted
// from the batch's first line. The grammar's messages list every token it
// expected, often hundreds; only the start of such a list is kept, and the
// offending text is quoted from the batch itself (the parser shows tokens of
// its upper-casing input stream by number).
function syntaxErrors(sql) {
  const errors = [];
  const listener = {
    syntaxError(recognizer, offendingSymbol, line, column, message) {
      const symbol = offendingSymbol;
      let at = 'the end of the batch';
      if (symbol && symbol.type !== -1 && symbol.stopIndex >= symbol.startIndex) {
        at = `"${sql.slice(symbol.startIndex, symbol.stopIndex + 1)}"`;
      }
      let text = message.replace(/^(mismatched input|extraneous input|no viable alternative at input) '.*?'(?= expecting|$)/s, `$1 ${at}`);
      text = text.replace(/^(missing .*) at '.*'$/s, `$1 at ${at}`);
      if (text.length > 160) text = `${text.slice(0, 160)}...}`;
      errors.push(`${line}:${column} ${text}`);
    },
  };
  const tool = new antlr4tsSQL(SQLDialect.TSQL);
  const parser = tool.getParser(tool.getTokens(sql, [listener]), [listener]);
  tool.getParseTree(parser);
  return errors;
}

function main(argv) {
  if (argv.length !== 1) {
    process.stderr.write('usage: check-tsql FILE.sql\n');
    return 2;
  }
  let text;
  try {
    text = readScript(argv[0]);
  } catch (error) {
    process.stderr.write(`check-tsql: ${error.message}\n`);
    return 2;
  }
  const batches = splitBatches(text);
  let failed = 0;
  batches.forEach((batch, index) => {
    const errors = syntaxErrors(batch.text);
    if (errors.length === 0) return;
    failed += 1;
    process.stdout.write(`batch ${index + 1} (line ${batch.start}):\n`);
    for (const line of batch.text.split('\n')) process.stdout.write(`  | ${line}\n`);
    for (const error of errors) process.stdout.write(`  error ${error}\n`);
  });
  process.stdout.write(`${batches.length} batches, ${failed} with syntax errors\n`);
  return failed === 0 ? 0 : 1;
}

process.exitCode = main(process.argv.slice(2));
