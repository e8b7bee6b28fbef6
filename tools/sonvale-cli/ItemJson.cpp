#include "ItemJson.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace ItemJson {

namespace {

// One table for both directions, so that the two can never disagree on a field.
template <typename Visit>
void ForEachField(clsItem& it, Visit&& v) {
  v("Title", it.Title);
  v("Artist", it.Artist);
  v("Album", it.Album);
  v("Track", it.Track);
  v("Year", it.Year);
  v("FullTitle", it.FullTitle);
  v("Genre", it.Genre);
  v("Test3", it.Test3);
  v("Test4", it.Test4);
  v("Test5", it.Test5);
  v("Time", it.Time);
  v("File", it.File);
  v("FileType", it.FileType);
  v("FileSize", it.FileSize);
  v("Tag", it.Tag);
  v("Http", it.Http);
  v("Cue", it.Cue);
  v("Offset", it.Offset);
  v("Length", it.Length);
  v("Samples", it.Samples);
  v("Tlong1", it.Tlong1);
  v("Tlong2", it.Tlong2);
  v("Tlong3", it.Tlong3);
  v("Tlong4", it.Tlong4);
  v("Tlong5", it.Tlong5);
  v("BitRate", it.BitRate);
  v("Channel", it.Channel);
  v("Rating", it.Rating);
  v("Tinte1", it.Tinte1);
  v("Tinte2", it.Tinte2);
  v("Tinte3", it.Tinte3);
  v("Tinte4", it.Tinte4);
  v("Tinte5", it.Tinte5);
}

// The record's text fields, whatever form each keeps its text in.
template <typename T>
struct IsReservedText : std::false_type {};
template <int Which>
struct IsReservedText<ReservedText<Which>> : std::true_type {};
template <typename T>
constexpr bool kIsText =
    std::is_base_of_v<CompactText, T> || std::is_same_v<T, FullTitleText> || IsReservedText<T>::value;

// The number a numeric field holds, whatever form it is kept in.
template <typename T>
struct NumberOf {
  using type = T;
};
template <typename T, int Which>
struct NumberOf<ReservedNumber<T, Which>> {
  using type = T;
};
template <int Which>
struct NumberOf<BytePosition<Which>> {
  using type = std::int64_t;
};

}  // namespace

QJsonObject ToJson(const clsItem& item) {
  QJsonObject o;
  ForEachField(const_cast<clsItem&>(item), [&](const char* name, auto& field) {
    using T = std::decay_t<decltype(field)>;
    if constexpr (kIsText<T>)
      o.insert(name, field.toString());
    else if constexpr (std::is_same_v<T, bool>)
      o.insert(name, field);
    else
      o.insert(name, double(typename NumberOf<T>::type(field)));
  });
  return o;
}

ItemPtr FromJson(const QJsonObject& object, QString* error) {
  auto item = std::make_shared<clsItem>();
  QString bad;
  ForEachField(*item, [&](const char* name, auto& field) {
    using F = std::decay_t<decltype(field)>;
    auto value = object.value(name);
    if (value.isUndefined() || !bad.isEmpty()) return;
    if constexpr (kIsText<F>) {
      field = value.toString();
    } else if constexpr (std::is_same_v<F, bool>) {
      field = value.toBool();
    } else {
      using T = typename NumberOf<F>::type;
      // Converting a number the field cannot hold is undefined, so such a record is refused.
      const double d = value.toDouble();
      const double whole = std::is_floating_point_v<T> ? d : std::trunc(d);
      // The byte positions are 64-bit in a record and kept up to MaxPosition in the database.
      constexpr bool position = std::is_same_v<T, std::int64_t>;
      const double lowest = position ? double(std::numeric_limits<std::int32_t>::min())
                                     : double(std::numeric_limits<T>::lowest());
      const double highest = position ? double(clsItem::MaxPosition) : double(std::numeric_limits<T>::max());
      if (!std::isfinite(d) || whole < lowest || whole > highest) {
        bad = QStringLiteral("%1 out of range: %2").arg(QLatin1String(name)).arg(d);
        return;
      }
      field = T(d);
    }
  });
  if (!bad.isEmpty()) {
    if (error) *error = bad;
    return nullptr;
  }
  return item;
}

}  // namespace ItemJson
