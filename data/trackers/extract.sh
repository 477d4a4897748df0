#!/bin/sh
# Extracts the tracker list Tarnwick ships (easyprivacy-trackingservers.txt) from Debian 12's
# copy of EasyPrivacy, in the package webext-ublock-origin-firefox: the list's tracking-server
# sections (easyprivacy_trackingservers*.txt and easyprivacy_thirdparty*.txt), which name the
# hosts and addresses that track across sites. Run it to take a newer version of the package;
# the build converts and compiles what it writes (toolkit/core/trackerrules.h). The program's
# package neither depends on nor recommends the uBlock package: the list is committed here.
#
# EasyPrivacy: (C) The EasyList authors, https://easylist.to/, licensed GPL-3+ or CC-BY-SA-3.0+
# (Debian's copyright file of the package); Tarnwick takes it under CC-BY-SA-3.0+.
set -eu
cd "$(dirname "$0")"
package=webext-ublock-origin-firefox
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get download "$package" >/dev/null)
deb=$(ls "$work"/"$package"_*.deb)
dpkg-deb -x "$deb" "$work/root"
list=$(find "$work/root" -path '*/thirdparties/easylist/easyprivacy.txt' | head -n 1)
version=$(dpkg-deb -f "$deb" Version)
{
  echo "! EasyPrivacy's tracking-server sections, from Debian 12's $package $version"
  echo "! (its file ${list#"$work/root"}), extracted by data/trackers/extract.sh."
  echo "! (C) The EasyList authors, https://easylist.to/. Licence: CC-BY-SA-3.0 or later"
  echo "! (https://creativecommons.org/licenses/by-sa/3.0/), chosen of the list's GPL-3+ or CC-BY-SA-3.0+."
  awk '/^! \*\*\* easylist:easyprivacy\// { keep = ($0 ~ /easyprivacy_(trackingservers|thirdparty)/) }
       /^! \*\*\* / && !/easyprivacy\// { keep = 0 }
       keep' "$list"
} >easyprivacy-trackingservers.txt
echo "easyprivacy-trackingservers.txt: $(grep -vc '^!' easyprivacy-trackingservers.txt) rules from $package $version"
