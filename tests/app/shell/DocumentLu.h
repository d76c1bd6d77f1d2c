#pragma once
// A document window's file, read from a .docx package whose body is texte (the window tests
// start from what a user opens).
#include "Word/ecrivain/EcrivainDocx.h"
#include "app/shell/DocumentTexteFichier.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <memory>

// A document window's file read from the bytes of a .docx package.
inline std::unique_ptr<DocumentTexteFichier> documentLuDe(const QByteArray &paquet)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("d.docx"));
    QFile fichier(chemin);
    if (fichier.open(QIODevice::WriteOnly))
        fichier.write(paquet);
    fichier.close();
    auto f = std::make_unique<DocumentTexteFichier>();
    std::atomic_bool non{false};
    f->read(chemin, ContentType{QStringLiteral("org.openxmlformats.wordprocessingml.document"), {}, {}, {}, false}, non);
    return f;
}

inline std::unique_ptr<DocumentTexteFichier> documentLu(const QString &texte)
{
    DocumentTexte d;
    d.corps = AttributedString(texte);
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("d.docx"));
    EcrivainDocx::ecrireFichier(d, chemin);
    auto f = std::make_unique<DocumentTexteFichier>();
    std::atomic_bool non{false};
    f->read(chemin, ContentType{QStringLiteral("org.openxmlformats.wordprocessingml.document"), {}, {}, {}, false}, non);
    return f;
}
