#pragma once
// org.freedesktop.DBus.Properties on the player's MPRIS object. Qt's own handling converts a value
// of the wrong type where it can (a string "0.1" became a volume, any string switched shuffle on)
// and answers a failed conversion with an internal error; here a value must have the property's
// own D-Bus type, and the setters may refuse nonsense with InvalidArgs, as MPRIS clients expect.
// Reads go to the same adaptor properties that Qt's handling read.

#include <QDBusAbstractAdaptor>
#include <QDBusVariant>
#include <QVariantMap>

class MprisPlayer;

class MprisPropertiesAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.Properties")
  // Qt describes this interface for every object already; a second description would repeat it.
  Q_CLASSINFO("D-Bus Introspection", "")

 public:
  explicit MprisPropertiesAdaptor(MprisPlayer* player);

 public slots:
  QDBusVariant Get(const QString& interface_name, const QString& property_name);
  QVariantMap GetAll(const QString& interface_name);
  void Set(const QString& interface_name, const QString& property_name, const QDBusVariant& value);

 private:
  // The adaptor of that interface, or with an empty name the first that has the property;
  // null after an error reply.
  QDBusAbstractAdaptor* Find(const QString& interface_name, const QString& property_name, int* index);

  MprisPlayer* m_player;
};
