// Builds cities.json, the app's city catalogue, from the city-timezones package (MIT licence):
// one entry per city with its name, IANA zone, country and position, the most populous first, so
// that a search lists the best-known cities before the small ones. Cities without a zone are
// dropped; a city listed twice under one name, zone and country is kept once.
//
// Run: npm ci && npm run generate
import { writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const { cityMapping } = require('city-timezones');

const round = (value) => Math.round(value * 1e4) / 1e4;

const byPopulation = [...cityMapping]
    .filter((city) => typeof city.timezone === 'string' && city.timezone.length > 0)
    .sort((a, b) => (b.pop ?? 0) - (a.pop ?? 0) || a.city.localeCompare(b.city, 'en'));

const seen = new Set();
const entries = [];
for (const city of byPopulation) {
    const key = `${city.city}|${city.timezone}|${city.country}`;
    if (seen.has(key)) continue;
    seen.add(key);
    entries.push({
        name: city.city,
        identifier: city.timezone,
        country: city.country,
        latitude: round(city.lat),
        longitude: round(city.lng),
    });
}

const lines = entries.map((entry) => JSON.stringify(entry));
writeFileSync(new URL('./cities.json', import.meta.url), `[\n${lines.join(',\n')}\n]\n`);
console.log(`cities.json: ${entries.length} cities`);
