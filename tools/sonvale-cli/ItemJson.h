#pragma once
// A song record as a JSON object, every stored field under its own name.

#include <QJsonObject>
#include <QString>

#include "model/clsItem.h"

namespace ItemJson {

QJsonObject ToJson(const clsItem& item);
// Missing fields keep a new record's values. A number that its field cannot hold gives null and,
// when `error` is given, names the field there.
ItemPtr FromJson(const QJsonObject& object, QString* error = nullptr);

}  // namespace ItemJson
