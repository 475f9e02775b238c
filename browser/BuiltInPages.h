#pragma once
// The pages built into the browser, addressed as "kestrine:<name>": the FAQ, the product page,
// the maker's page, a search page over the FAQ, and their style sheet. Nothing here needs the
// page engine; the scheme handler only hands these bytes over.
#include <QByteArray>
#include <QUrl>
#include <optional>

namespace kestrine {

inline constexpr char kBuiltInScheme[] = "kestrine";

struct BuiltInPage {
    QByteArray body;
    QByteArray mimeType;
};

// The page an address names, or nothing when there is no such page. "kestrine:search?q=words"
// lists the FAQ's questions whose answers hold every word.
std::optional<BuiltInPage> builtInPage(const QUrl& url);

}  // namespace kestrine
