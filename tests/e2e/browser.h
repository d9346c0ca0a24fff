// Headless Chromium driven from the tests: the console messages a page
// produces while it loads, the boxes of its figures as laid out, and a
// screenshot decoded into grey levels. Each run gets a fresh profile folder
// and talks to no network service; nothing is downloaded.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "temp_folder.h"

#ifdef LENS_HAVE_PNG
#include <png.h>
#endif

namespace lenstest {

// The browser, or empty where it is not installed.
inline std::string chromiumProgram() {
  for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser", "/usr/bin/google-chrome"}) {
    if (std::filesystem::exists(candidate)) return candidate;
  }
  return "";
}

inline constexpr const char* NO_CHROMIUM =
    "Chromium is not installed (apt-get install chromium, or sh .ci/test-deps): the page is not checked in a browser";

class Browser {
 public:
  explicit Browser(const TempFolder& folder) : folder_(folder), program_(chromiumProgram()) {}

  bool available() const { return !program_.empty(); }

  // Loads the page and returns its console messages (one line each) and the
  // serialised DOM; the page is at `width` x `height` pixels.
  std::string load(const std::string& page, int width, int height, std::string& console) const {
    const std::string dom = folder_.name("dom-" + std::to_string(runs_) + ".html");
    const std::string log = folder_.name("log-" + std::to_string(runs_) + ".txt");
    run("--enable-logging=stderr --v=0 --hide-scrollbars --dump-dom " + size(width, height) + " " + url(page) + " > '" + dom +
        "' 2> '" + log + "'");
    console.clear();
    std::istringstream lines(readFile(log));
    for (std::string line; std::getline(lines, line);) {
      if (line.find(":CONSOLE") != std::string::npos) console += line + "\n";
    }
    return readFile(dom);
  }

  // A screenshot of the top `height` pixels of the page at `width`.
  bool screenshot(const std::string& page, int width, int height, const std::string& png) const {
    return run("--hide-scrollbars --screenshot='" + png + "' " + size(width, height) + " " + url(page) +
               " > /dev/null 2>&1") &&
           std::filesystem::exists(png);
  }

  // The page printed to PDF on the browser's default paper.
  bool print(const std::string& page, const std::string& pdf) const {
    return run("--no-pdf-header-footer --print-to-pdf='" + pdf + "' " + url(page) + " > /dev/null 2>&1") &&
           std::filesystem::exists(pdf);
  }

 private:
  static std::string size(int width, int height) {
    return "--window-size=" + std::to_string(width) + "," + std::to_string(height);
  }
  static std::string url(const std::string& page) {
    return "'file://" + std::filesystem::absolute(page).string() + "'";
  }

  bool run(const std::string& arguments) const {
    const std::string profile = folder_.name("profile-" + std::to_string(runs_++));
    const std::string command = "timeout 120 '" + program_ +
                                "' --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
                                "--disable-background-networking --disable-component-update --disable-sync "
                                "--disable-extensions --force-device-scale-factor=1 --user-data-dir='" +
                                profile + "' " + arguments;
    return std::system(command.c_str()) == 0;
  }

  const TempFolder& folder_;
  std::string program_;
  mutable int runs_ = 0;
};

// A box on the page in CSS pixels: left, top, right, bottom.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// What the measuring script added to a copy of the page reports: the page's
// scroll size, the body's box, and each figure's class and drawing box.
struct Layout {
  int pageWidth = 0, pageHeight = 0;
  Box body;
  std::vector<std::pair<std::string, Box>> figures;
};

// The page with a script at the end of its body that writes the layout, once
// the page and its images have loaded, into an element of its own (the page
// itself carries no script).
inline std::string withMeasuringScript(const std::string& page) {
  const std::string script = R"(<script>
addEventListener('load', () => {
  const box = e => { const b = e.getBoundingClientRect();
    return [b.left + scrollX, b.top + scrollY, b.right + scrollX, b.bottom + scrollY].map(Math.round).join(' '); };
  let t = 'page ' + document.documentElement.scrollWidth + ' ' + document.documentElement.scrollHeight + '\n';
  t += 'body ' + box(document.body) + '\n';
  document.querySelectorAll('figure').forEach(f => {
    const svg = f.querySelector('svg, img');
    t += 'figure ' + (f.className.replace(/ /g, '.') || 'figure') + ' ' + (svg ? box(svg) : '0 0 0 0') + '\n';
  });
  const out = document.createElement('pre');
  out.id = 'lenstest-layout';
  out.textContent = t;
  document.body.appendChild(out);
});
</script>
)";
  // The page's own policy forbids every script: the copy goes without it.
  std::string copy = page;
  const auto policy = copy.find("<meta http-equiv=\"Content-Security-Policy\"");
  if (policy != std::string::npos) copy.erase(policy, copy.find('>', policy) + 1 - policy);
  const auto end = copy.rfind("</body>");
  return copy.substr(0, end) + script + copy.substr(end);
}

inline Layout readLayout(const std::string& dom) {
  Layout layout;
  const auto start = dom.find("<pre id=\"lenstest-layout\">");
  if (start == std::string::npos) return layout;
  std::istringstream lines(dom.substr(start + 26, dom.find("</pre>", start) - start - 26));
  for (std::string word; lines >> word;) {
    if (word == "page") {
      lines >> layout.pageWidth >> layout.pageHeight;
    } else if (word == "body") {
      lines >> layout.body.left >> layout.body.top >> layout.body.right >> layout.body.bottom;
    } else if (word == "figure") {
      std::string kind;
      Box box;
      lines >> kind >> box.left >> box.top >> box.right >> box.bottom;
      layout.figures.emplace_back(kind, box);
    }
  }
  return layout;
}

// A decoded screenshot, one grey level per pixel (255 white).
struct Grey {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;

  bool ink(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] < 200; }

  // Inked pixels in a box (clipped to the image).
  long inkIn(Box b) const {
    long count = 0;
    for (int y = std::max(b.top, 0); y < std::min(b.bottom, height); ++y) {
      for (int x = std::max(b.left, 0); x < std::min(b.right, width); ++x) count += ink(x, y);
    }
    return count;
  }
};

inline Grey readGrey(const std::string& file) {
  Grey image;
#ifdef LENS_HAVE_PNG
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, file.c_str())) return image;
  png.format = PNG_FORMAT_GRAY;
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) return {};
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
#else
  (void)file;
#endif
  return image;
}

}  // namespace lenstest
