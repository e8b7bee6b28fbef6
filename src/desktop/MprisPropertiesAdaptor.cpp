#include "desktop/MprisPropertiesAdaptor.h"

#include <QDBusMetaType>
#include <QMetaProperty>

#include "desktop/MprisPlayer.h"

namespace {

QString InterfaceOf(const QObject* adaptor) {
  const QMetaObject* mo = adaptor->metaObject();
  const int i = mo->indexOfClassInfo("D-Bus Interface");
  return i < 0 ? QString() : QString::fromLatin1(mo->classInfo(i).value());
}

// What D-Bus calls the type, for the refusal's text.
QString Signature(QMetaType type) {
  const char* s = QDBusMetaType::typeToSignature(type);
  return s ? QString::fromLatin1(s) : QStringLiteral("?");
}

}  // namespace

MprisPropertiesAdaptor::MprisPropertiesAdaptor(MprisPlayer* player)
    : QDBusAbstractAdaptor(player), m_player(player) {}

QDBusAbstractAdaptor* MprisPropertiesAdaptor::Find(const QString& interface_name,
                                                   const QString& property_name, int* index) {
  const QByteArray name = property_name.toUtf8();
  bool interfaceFound = false;
  for (QDBusAbstractAdaptor* adaptor :
       m_player->findChildren<QDBusAbstractAdaptor*>(Qt::FindDirectChildrenOnly)) {
    if (adaptor == this) continue;
    const QString iface = InterfaceOf(adaptor);
    if (!interface_name.isEmpty() && iface != interface_name) continue;
    interfaceFound = true;
    const QMetaObject* mo = adaptor->metaObject();
    const int i = mo->indexOfProperty(name.constData());
    if (i < QObject::staticMetaObject.propertyCount()) continue;  // none, or objectName
    *index = i;
    return adaptor;
  }
  if (!interfaceFound)
    m_player->ReplyError(QDBusError::UnknownInterface, QStringLiteral("no interface %1").arg(interface_name));
  else
    m_player->ReplyError(QDBusError::UnknownProperty, QStringLiteral("no property %1").arg(property_name));
  return nullptr;
}

QDBusVariant MprisPropertiesAdaptor::Get(const QString& interface_name, const QString& property_name) {
  int index = -1;
  QDBusAbstractAdaptor* adaptor = Find(interface_name, property_name, &index);
  if (!adaptor) return {};
  return QDBusVariant(adaptor->metaObject()->property(index).read(adaptor));
}

QVariantMap MprisPropertiesAdaptor::GetAll(const QString& interface_name) {
  QVariantMap out;
  bool interfaceFound = false;
  for (QDBusAbstractAdaptor* adaptor :
       m_player->findChildren<QDBusAbstractAdaptor*>(Qt::FindDirectChildrenOnly)) {
    if (adaptor == this || (!interface_name.isEmpty() && InterfaceOf(adaptor) != interface_name)) continue;
    interfaceFound = true;
    const QMetaObject* mo = adaptor->metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
      const QMetaProperty p = mo->property(i);
      if (p.isReadable() && QDBusMetaType::typeToSignature(p.metaType()))
        out.insert(QString::fromLatin1(p.name()), p.read(adaptor));
    }
  }
  if (!interfaceFound)
    m_player->ReplyError(QDBusError::UnknownInterface, QStringLiteral("no interface %1").arg(interface_name));
  return out;
}

void MprisPropertiesAdaptor::Set(const QString& interface_name, const QString& property_name,
                                 const QDBusVariant& value) {
  int index = -1;
  QDBusAbstractAdaptor* adaptor = Find(interface_name, property_name, &index);
  if (!adaptor) return;
  const QMetaProperty p = adaptor->metaObject()->property(index);
  if (!p.isWritable()) {
    m_player->ReplyError(QDBusError::PropertyReadOnly, QStringLiteral("%1 is read-only").arg(property_name));
    return;
  }
  // Containers arrive undecoded (QDBusArgument); no writable property of the player is one.
  const QVariant v = value.variant();
  if (v.metaType() != p.metaType()) {
    m_player->ReplyError(
        QDBusError::InvalidArgs,
        QStringLiteral("%1 takes a value of type %2").arg(property_name, Signature(p.metaType())));
    return;
  }
  p.write(adaptor, v);  // the setter itself refuses a value of the right type that means nothing
}
