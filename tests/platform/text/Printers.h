#pragma once
// Readable test output for Qt values.
#include <QColor>
#include <QString>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *out) { *out << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QColor &c, std::ostream *out) { *out << c.name(QColor::HexArgb).toStdString(); }
