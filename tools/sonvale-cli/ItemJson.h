#pragma once
// A song record as a JSON object, every stored field under its own name.

#include <QJsonObject>

#include "model/clsItem.h"

namespace ItemJson {

QJsonObject ToJson(const clsItem& item);
// Missing fields keep a new record's values.
ItemPtr FromJson(const QJsonObject& object);

}  // namespace ItemJson
