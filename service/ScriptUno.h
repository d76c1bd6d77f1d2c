#pragma once
// The conversion driven through LibreOffice's UNO bridge: a Python program, run by the Python
// that has the bridge ("LibreOffice-python" beside the service), that starts LibreOffice headless
// listening on a private pipe, loads the document into a model without a view, and saves it as
// .docx.
//
// Why: LibreOffice's own --convert-to loads the document into a hidden view, and its .docx export
// then lays the whole document out first (every page formatted), which is half of a long
// document's conversion and of no use to the .docx it writes, except where the export takes
// positions or results from the layout. So the model is saved without a layout unless it holds
// something whose export reads the layout: an embedded object (a chart, a formula), a drawing, a
// frame or a picture not set as a character, a field other than the page number and the page
// count (which the app computes itself), or a page style that hands over to another where either
// has a header or a footer (a first page of its own). Then a view is made for the model, and the
// export lays it out as --convert-to does. What the two ways write differs otherwise only by the view's zoom in
// the settings, the page fields' last results and, for pictures of a .doc, a crop of a few
// thousandths.
//
// Arguments, after the program: the "soffice" to start, LibreOffice's profile (the URL given as
// -env:UserInstallation), the input file, its import filter, the output file. Exit status: 0 when
// the .docx is written and LibreOffice ended well; SansPontUno when this Python has no UNO bridge
// (LibreOffice, started meanwhile, is killed: the service then converts by the command line);
// anything else on failure. The pipe LibreOffice listens on is named at random and made for this user alone
// (umask 077); the document's macros are never run and its links never updated.
#include <QByteArray>

namespace ScriptUno {

constexpr int SansPontUno = 97;

// The program's text, given to Python with -c.
QByteArray texte();

} // namespace ScriptUno
