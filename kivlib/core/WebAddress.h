// Whether a resource path is a web address. The loaders grew slightly different rules, and each
// caller keeps its own; all of them read the same few characters at the start of the text, which
// IsWebAddress reads once.
#pragma once

namespace KivLib {

enum class WebAddressRule {
  // Any four characters, then ':' ("http:", "file:"): the application's resource root.
  Scheme,
  // Any four characters, then "://": resource file names that are taken as they are, so an
  // "https://" name counts as relative.
  SchemeAndSlashes,
  // "http://" in any case: the folder loaders and the INI save.
  Http,
  // "ht", two more characters, then ':', in the case written: the image batch's download list.
  HtScheme,
  // The same in any case: the check whether an image lives on the web.
  HtSchemeAnyCase,
  // "http://" or "https://" in any case: links that may be handed to the browser.
  HttpOrHttps,
  // Any scheme of one or more ASCII letters (then letters, digits, '+', '-' or '.'), then "://":
  // the addresses the web view navigates to as they are.
  AnySchemeAndSlashes,
};

// False for null.
bool IsWebAddress(const wchar_t* text, WebAddressRule rule);

}  // namespace KivLib
