#pragma once
// The central directory of a ZIP archive held in memory, read without inflating
// anything: every offset and length is checked against the bytes. Used to tell a
// .docx package from anything else, and an OpenDocument text from any other ZIP.
#include <QByteArrayView>

#include <optional>
#include <vector>

struct EntreeZip {
    QByteArrayView nom;       // as the central directory spells it (a view into the archive)
    quint16 methode = 0;      // 0: stored, 8: deflated, …
    qint64 tailleCompressee = 0;
    qint64 enteteLocal = 0;   // offset of the entry's local header, checked to be one
};

// The entries of the archive, in the central directory's order; nothing when the
// bytes are not a ZIP archive whose end record, central directory and local headers
// all lie inside them.
std::optional<std::vector<EntreeZip>> repertoireZip(QByteArrayView archive);

// The bytes of a stored (not compressed) entry; nothing when the entry is compressed
// or its data would run past the archive's end.
std::optional<QByteArrayView> contenuStocke(QByteArrayView archive, const EntreeZip &entree);
