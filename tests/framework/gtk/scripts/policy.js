// After load: the policy the page was served with, and what WebKit lets run under it.
const violations = [];
document.addEventListener("securitypolicyviolation", (e) => violations.push(e.violatedDirective));
window.__inlineRan = false;
const inline = document.createElement("script");
inline.textContent = "window.__inlineRan = true;";
document.body.appendChild(inline);
let evalRefused = false;
try {
  eval("1");
} catch (e) {
  evalRefused = e instanceof EvalError;
}
let functionRefused = false;
try {
  new Function("return 1");
} catch (e) {
  functionRefused = e instanceof EvalError;
}
await new Promise((r) => setTimeout(r, 50));
const page = await fetch("/index.html");
const css = await fetch("/assets/" + [...document.styleSheets].map((s) => s.href || "").find((h) => h.endsWith(".css")).split("/assets/")[1]);
return {
  policy: page.headers.get("Content-Security-Policy"),
  cssPolicy: css.headers.get("Content-Security-Policy"),
  cssType: css.headers.get("Content-Type"),
  inlineRan: window.__inlineRan,
  evalRefused,
  functionRefused,
  violations,
  themedBackground: getComputedStyle(document.body).backgroundColor
};
