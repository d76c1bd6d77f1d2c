#pragma once
// Error thrown by the conversion service: a domain, a code within that domain and
// a description. The service's own errors use the domain "Kestrane" with the codes
// 1 "absent", 2 "delai" and 3 "echec"; file-system and launch failures use the
// domain "Systeme" with the errno value as code and the system's own text.
#include <QByteArray>
#include <QString>

#include <exception>
#include <utility>

struct ErreurKestrane : std::exception {
    static constexpr int CodeAbsent = 1;
    static constexpr int CodeDelai = 2;
    static constexpr int CodeEchec = 3;

    QString domaine;
    int code = 0;
    QString description;

    ErreurKestrane(QString domaine_, int code_, QString description_)
        : domaine(std::move(domaine_)), code(code_), description(std::move(description_)),
          message_(description.toUtf8())
    {
    }

    static ErreurKestrane absent() { return {QStringLiteral("Kestrane"), CodeAbsent, QStringLiteral("absent")}; }
    static ErreurKestrane delai() { return {QStringLiteral("Kestrane"), CodeDelai, QStringLiteral("delai")}; }
    static ErreurKestrane echec() { return {QStringLiteral("Kestrane"), CodeEchec, QStringLiteral("echec")}; }
    // A failed system call: errno and the system's text for it, after what was being done.
    static ErreurKestrane systeme(int numero, const QString &quoi);

    // The description, UTF-8: the text sent back to the app.
    const char *what() const noexcept override { return message_.constData(); }

private:
    QByteArray message_;
};
