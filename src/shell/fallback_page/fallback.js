const header = document.querySelector("header");
header.addEventListener("mousedown", (event) => {
  if (getComputedStyle(event.target).getPropertyValue("--window-drag").trim() === "drag") {
    event.preventDefault();
  }
});
header.querySelector("button").addEventListener("click", () => {
  window.velmora?.call("WinClose", []);
});
