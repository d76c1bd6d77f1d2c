#pragma once
// The editor's in-place editing of a header or footer: a ZoneMarge laid over the header or footer
// band of the sheet the user double-clicked, filled with that header's or footer's text. Every
// change is written through to the Paginateur at once (no undo step of its own: a header change
// only marks the document edited); Escape or a click elsewhere closes it. At most one is open.
//
//   EditionMarge marges(&paginateur);
//   marges.marquerModifie = [&] { document.marquerModifie(); };
//   paginateur.surDoubleClicMarge = [&](int page, bool bas) { marges.editerMarge(page, bas); };
//
// Typing in the open editor is undone on the Paginateur's undo manager ("Frappe"), as in the
// columns; those steps go when the editor closes.

#include "app/layout/ZoneMarge.h"
#include "platform/text/Attributes.h"

#include <QObject>
#include <QPointer>
#include <functional>

class Paginateur;

class EditionMarge : public QObject {
    Q_OBJECT
public:
    // paginateur is held weakly.
    explicit EditionMarge(Paginateur *paginateur, QObject *parent = nullptr);
    ~EditionMarge() override;

    // The open in-place editor (null when none).
    ZoneMarge *margeEnCours() const { return m_marge.data(); }
    // Opens the editor over the header band (bas false) or footer band (bas true) of sheet page;
    // an index past the last sheet does nothing. Any open editor is closed first.
    void editerMarge(int page, bool bas);
    // Closes the open editor, if any: the sheet draws its header and footer again.
    void fermerMarge();
    // While an editor is open, puts a page-number field ("PAGE", or "NUMPAGES" when nombrePages)
    // in place of its selection, through its undoable change; nothing when none is open.
    void insererChamp(bool nombrePages);

    // Called after every change written to the Paginateur (the document is edited).
    std::function<void()> marquerModifie;

    // Typing attributes of an empty header or footer: Calibri 9 pt, grey ink, centred.
    static Attributes attributsMarge();
    // The frame of a band in the coordinates of a sheet of this size and format (see editerMarge).
    static QRectF cadreBande(const class FormatPage &format, double hauteurFeuille, bool bas);

private:
    QPointer<Paginateur> m_paginateur;
    QPointer<ZoneMarge> m_marge;
};
