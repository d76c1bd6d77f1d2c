#pragma once
// A table of the body text as the page columns read it: the cell block at a character, and a
// table around a character with its range and its cells in text order. Tables are the text
// blocks of the paragraph styles: a cell is "the paragraphs whose last text block is the same
// TextTableBlock object", and a table nested in a cell puts its own cell block after the
// enclosing one.
//
//   if (auto t = TableauTexte::lire(texte, index)) {
//       t->plage;                 // the paragraphs of the table, nested tables included
//       t->cases.first().bloc;    // its first cell, the object the paragraph styles hold
//   }

#include "platform/text/AttributedString.h"
#include "platform/text/TextBlock.h"

#include <QList>
#include <memory>
#include <optional>

struct TableauTexte {
    struct Case {
        std::shared_ptr<TextTableBlock> bloc;
        Range premierePlage;  // its first run of one paragraph style
    };

    std::shared_ptr<TextTable> table;
    // From the start of its first paragraph to the end of its last one. A paragraph belongs to
    // the table when any of its text blocks is a cell of it, so the paragraphs of tables nested
    // in its cells are inside.
    Range plage;
    // Its cells (the distinct blocks that are the last text block of a paragraph), in text order.
    QList<Case> cases;
    int lignes = 0;  // the largest starting row plus row span

    // The innermost cell block at index (clamped to the last character); null for an empty
    // text, a character without a paragraph style or blocks, or a last block that is no cell.
    static std::shared_ptr<TextTableBlock> blocCase(const AttributedString &texte, int index);
    // The table of the innermost cell at index; none outside a table.
    static std::optional<TableauTexte> lire(const AttributedString &texte, int index);
    // The given table around index (one of tablesA); none when index lies outside it.
    static std::optional<TableauTexte> lire(const AttributedString &texte, int index,
                                            const std::shared_ptr<TextTable> &table);
    // The tables the character at index lies in, innermost first (empty when none).
    static QList<std::shared_ptr<TextTable>> tablesA(const AttributedString &texte, int index);
    // What deleting range may take without taking a cell apart: range less the paragraph
    // breaks that end a cell or the paragraph before a table, unless the tables on either
    // side lie wholly in range (a whole table goes). In text order; range itself when none.
    static QList<Range> plagesSansBordsDeCases(const AttributedString &texte, Range range);
    // What is put in place of range, less the cells of the tables around range's start that
    // range deletes whole: text typed over a whole table is a paragraph outside it (or in the
    // cell around that table), never a cell of a table that is gone.
    static Attributes horsTablesEntieres(const AttributedString &texte, Range range, const Attributes &attributs);
    static AttributedString horsTablesEntieres(const AttributedString &texte, Range range, const AttributedString &contenu);
};
