// After load: leaving the local origin is refused and the page stays.
location.href = "http://127.0.0.1:9/elsewhere";
await new Promise((r) => setTimeout(r, 300));
const frame = document.createElement("iframe");
frame.src = "http://127.0.0.1:9/framed";
document.body.appendChild(frame);
await new Promise((r) => setTimeout(r, 300));
return { href: location.href, opened: window.open("http://127.0.0.1:9/popup") !== null };
