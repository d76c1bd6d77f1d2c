// LibreOffice's own runs beside ours, at its best: a private profile prepared as the conversion
// service prepares its own (service/ConversionLibreOffice.h: macros off, and the version of the
// LibreOffice that runs recorded). A profile that never recorded the version makes every headless
// start of LibreOffice the first of a new version, which runs its drawing self-tests: seconds
// that a person's LibreOffice never pays, and that flattered every figure set against it.
#pragma once

#include "service/ConversionLibreOffice.h"
#include "service/ErreurKestrane.h"

#include <QFileInfo>
#include <QString>
#include <QUrl>

#include <cstdio>

namespace ProfilLibreOffice {

// The program folder of a "soffice" (links followed: /usr/bin/soffice is one), where LibreOffice's
// configuration says its version.
inline QString dossierProgramme(const QString &soffice)
{
    const QString vrai = QFileInfo(soffice).canonicalFilePath();
    return vrai.isEmpty() ? QString() : QFileInfo(vrai).absolutePath();
}

// The argument that gives LibreOffice the profile in `dossier` (its parent folder must exist),
// prepared with `autresReglages` as well; empty when it cannot be prepared (said on the error
// output).
inline QString argument(const QString &dossier, const QString &soffice, const QByteArray &autresReglages = {})
{
    try {
        preparerProfilPrive(dossier, dossierProgramme(soffice), autresReglages);
    } catch (const ErreurKestrane &e) {
        std::fprintf(stderr, "LibreOffice's profile %s cannot be prepared: %s\n", qPrintable(dossier), e.what());
        return {};
    }
    return QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dossier + QLatin1Char('/')).toString();
}

// For its headless runs (--convert-to): the service's profile.
inline QString sansFenetre(const QString &dossier, const QString &soffice) { return argument(dossier, soffice); }

// For its window: the same, set up as a person's who has used it before (no tip of the day, no
// window about what is new, no question about keeping the .docx format at each save).
inline QString fenetre(const QString &dossier, const QString &soffice)
{
    QByteArray r = reglageRegistre("/org.openoffice.Office.Common/Misc", "ShowTipOfTheDay", "false");
    r += reglageRegistre("/org.openoffice.Office.Common/Misc", "FirstRun", "false");
    r += reglageRegistre("/org.openoffice.Office.Common/Save/Document", "WarnAlienFormat", "false");
    const QByteArray version = versionLibreOffice(dossierProgramme(soffice));
    if (!version.isEmpty())
        r += reglageRegistre("/org.openoffice.Setup/Office", "ooSetupLastVersion", version);
    return argument(dossier, soffice, r);
}

} // namespace ProfilLibreOffice
