#pragma once
// The process's table of attribute dictionaries (Attributes shares one storage among equal
// dictionaries through it).

namespace AttributesTable {

// Gives back the room the table keeps for dictionaries no text uses any more: a long document
// closed leaves it sized for all of its dictionaries (a table cell's paragraphs have one each).
void releaseUnused();

}  // namespace AttributesTable
