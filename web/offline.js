// The site kept for visits without the network and for installing as an app: registers the
// service worker (service_worker.js), where the browser has them (https and localhost).

export function keepSite() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  navigator.serviceWorker.register('service_worker.js').catch((error) => {
    console.warn(`The page cannot be kept for offline visits: ${error.message}`);
  });
}
