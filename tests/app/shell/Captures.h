#pragma once
// Pictures of what the tests show, for a person to look at: when VELMORA_CAPTURES names a
// folder, capturer() saves the widget as <folder>/<nom>.png; otherwise it does nothing.
#include <QDir>
#include <QWidget>

inline void capturer(QWidget *w, const QString &nom)
{
    const QString dossier = qEnvironmentVariable("VELMORA_CAPTURES");
    if (dossier.isEmpty() || !w)
        return;
    QDir().mkpath(dossier);
    w->grab().save(dossier + QLatin1Char('/') + nom + QStringLiteral(".png"));
}
