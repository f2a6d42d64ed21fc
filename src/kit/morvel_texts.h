#pragma once

#include <QCoreApplication>
#include <QString>

// The kit's own words: names for assistive technology of controls that show no words. (The names
// of the icons stand with the glyphs, in morvel_icon.cpp.)
namespace norvale::morvel_texts {

inline QString clear() {
  return QCoreApplication::translate("morvel_texts", "Clear");
}
inline QString close() {
  return QCoreApplication::translate("morvel_texts", "Close");
}
inline QString closeMenu() {
  return QCoreApplication::translate("morvel_texts", "Close menu");
}
inline QString navigation() {
  return QCoreApplication::translate("morvel_texts", "Navigation");
}
inline QString menu() {
  return QCoreApplication::translate("morvel_texts", "Menu");
}

} // namespace norvale::morvel_texts
