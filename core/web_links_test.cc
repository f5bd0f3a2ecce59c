/*
 * Checks OpenableLink against a table of targets and what each should yield: web links pass
 * unchanged in any letter case, mailto: links keep only the address before their first '?' or '#',
 * and other schemes, bare paths, a scheme with nothing after it and a target led by a blank are
 * all refused.
 */
#include "core/web_links.h"

#include <gtest/gtest.h>

namespace websaver {
namespace {

TEST(WebLinks, OnlyWebLinksAndBareMailAddressesAreOpened) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"https://websaver.example/", "https://websaver.example/"},
      {"http://example.com", "http://example.com"},
      {"HTTPS://EXAMPLE.COM/a?b=c#d", "HTTPS://EXAMPLE.COM/a?b=c#d"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"MailTo:someone@example.com", "MailTo:someone@example.com"},
      {"mailto:a@example.com,b@example.com", "mailto:a@example.com,b@example.com"},
      // What follows the address goes, whatever it asks for.
      {"mailto:someone@example.com?attach=/home/someone/.ssh/id_rsa", "mailto:someone@example.com"},
      {"mailto:someone@example.com?subject=Hi&body=text", "mailto:someone@example.com"},
      {"mailto:someone@example.com#part?attach=/etc/shadow", "mailto:someone@example.com"},
      {"mailto:someone@example.com?", "mailto:someone@example.com"},
      {"mailto:?attach=/etc/passwd", std::nullopt},
      {"mailto:#x", std::nullopt},
      {"mailto:", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"/usr/bin/xterm", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"smb://host/share", std::nullopt},
      {"http://", std::nullopt},
      {"", std::nullopt},
      {" https://example.com", std::nullopt},
  };
  // Every row runs through the same assertion, so the target is streamed to name the failing row.
  for (const auto& [target, opened] : cases) EXPECT_EQ(OpenableLink(target), opened) << target;
}

}  // namespace
}  // namespace websaver
