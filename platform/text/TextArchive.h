#pragma once
// Storing attributed text in a file (the reusable blocks) and reading it back.
//
// The encoding is CBOR. Shared objects (text tables, table cells, other text blocks, text
// lists, attachments) are stored once and come back as ONE object again wherever they were
// used, so table cells and lists keep their identity. AttributeObject values (tracked-change
// revisions, section ends…) cannot be stored: encoding such text fails.
//
// Decoding treats its input as hostile: every index, kind and number is checked (non-finite
// numbers and absurd sizes make the decoding fail), nothing is trusted, nothing crashes.
//
//   QString error;
//   auto bytes = TextArchive::encode(text, &error);           // std::nullopt + error on failure
//   auto back = TextArchive::decode(*bytes, &error);          // std::nullopt + error on failure
//   QCborMap file{{QStringLiteral("nom"), name}, {QStringLiteral("contenu"), *TextArchive::toCbor(text)}};

#include "platform/text/AttributedString.h"

#include <QByteArray>
#include <QCborValue>
#include <optional>

namespace TextArchive {

// Largest archive decode() accepts, in bytes.
inline constexpr qsizetype MaximumArchiveSize = 256 * 1024 * 1024;

std::optional<QCborValue> toCbor(const AttributedString &text, QString *error = nullptr);
std::optional<AttributedString> fromCbor(const QCborValue &value, QString *error = nullptr);

std::optional<QByteArray> encode(const AttributedString &text, QString *error = nullptr);
std::optional<AttributedString> decode(const QByteArray &bytes, QString *error = nullptr);

}  // namespace TextArchive
