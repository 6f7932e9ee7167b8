#!/bin/sh
# Brivanth: greets the user and shows the logo, as the settings say.
here=$(dirname "$0")
config="$here/brivanth.cfg"

greeting="Hello"
logo="yes"
if [ -r "$config" ]; then
  while IFS='=' read -r key value; do
    case "$key" in
      ''|'#'*) ;;
      greeting) greeting=$value ;;
      logo) logo=$value ;;
    esac
  done < "$config"
fi

echo "$greeting from the Brivanth demo release."
if [ "$logo" = "yes" ]; then
  sed -n '/^"/p' "$here/../pictures/logo.xpm" | sed '1,4d; s/^"//; s/",*$//'
fi
