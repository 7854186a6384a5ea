// Runs before the page's own scripts. Records the splash screen as the parser finishes it, before
// the front end's module can replace it: the theme script colours the bar last, so a coloured bar
// means the page's inline script has run.
(function () {
  var seen = null;
  var observer = new MutationObserver(function () {
    var bar = document.getElementById("splash-bar");
    if (seen || !bar || !bar.style.background) return;
    var splash = document.getElementById("preload-splash");
    var title = document.getElementById("splash-title");
    seen = {
      width: splash.offsetWidth,
      height: splash.offsetHeight,
      title: title.textContent.trim(),
      titleColor: getComputedStyle(title).color,
      subtitle: document.getElementById("splash-subtitle").textContent.trim(),
      background: getComputedStyle(document.body).backgroundColor,
      icon: splash.querySelector("img").getAttribute("src")
    };
    observer.disconnect();
  });
  observer.observe(document, { childList: true, subtree: true, attributes: true });
  Object.defineProperty(window, "__splashSeen", { get: function () { return seen; } });
})();
