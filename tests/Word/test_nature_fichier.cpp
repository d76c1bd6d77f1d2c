// What a file's bytes show it to be: pictures told by their whole signature, not by its first
// letters (a text that begins with "MM" or "BM" is a text).
#include "Word/import/NatureFichier.h"

#include <gtest/gtest.h>

TEST(NatureFichier, PicturesAreToldByTheirWholeSignature)
{
    const auto octets = [](const char *debut, qsizetype taille, qsizetype total = 64) {
        QByteArray o(debut, taille);
        o.append(QByteArray(total - taille, '\0'));
        return o;
    };
    const struct {
        const char *nom;
        QByteArray octets;
        NatureFichier nature;
    } cas[] = {
        {"PNG", octets("\x89PNG\r\n\x1a\n", 8), NatureFichier::Image},
        {"JPEG", octets("\xFF\xD8\xFF\xE0", 4), NatureFichier::Image},
        {"GIF", octets("GIF89a", 6), NatureFichier::Image},
        {"TIFF, Intel order", octets("II*\0", 4), NatureFichier::Image},
        {"TIFF, Motorola order", octets("MM\0*", 4), NatureFichier::Image},
        {"BMP", octets("BM\x46\0\0\0\0\0\0\0", 10), NatureFichier::Image},
        {"WebP", octets("RIFF\x24\0\0\0WEBP", 12), NatureFichier::Image},
        {"text beginning with MM", QByteArray("MMe Durand, 12 rue des Lilas\n"), NatureFichier::Texte},
        {"text beginning with BM", QByteArray("BM : bilan mensuel de novembre, par service\n"), NatureFichier::Texte},
        {"text beginning with II", QByteArray("II* chapitre deux\n"), NatureFichier::Texte},
    };
    for (const auto &c : cas)
        EXPECT_EQ(natureFichier(c.octets), c.nature) << c.nom;
}
