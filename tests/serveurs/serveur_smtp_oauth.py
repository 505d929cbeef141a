#!/usr/bin/python3
"""Serveur SMTP d'essai à authentification par jeton OAuth 2.0 (aiosmtpd de Debian).

  /usr/bin/python3 serveur_smtp_oauth.py DOSSIER PORT URL_INTROSPECTION

Écoute sur 127.0.0.1:PORT : STARTTLS obligatoire (certificat de DOSSIER/tls), puis AUTH
XOAUTH2 ou OAUTHBEARER seulement. Le jeton est vérifié auprès du serveur d'autorisation
d'essai (introspection) et le compte doit être celui que nomme la réponse. Un jeton refusé
reçoit le défi d'erreur JSON en base64 (« 334 ... ») ; après la réponse du client, 535.
Les messages reçus vont dans DOSSIER/smtp comme pour serveur_smtp.py, l'enveloppe notant le
compte authentifié. S'arrête sur SIGTERM ou SIGINT.
"""

import base64
import json
import logging
import os
import signal
import sys
import threading
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from aiosmtpd.controller import Controller  # noqa: E402
from aiosmtpd.smtp import MISSING, AuthResult, LoginPassword  # noqa: E402

from serveur_smtp import HOTE, Destinataire, contexte_tls  # noqa: E402

DEFI_ERREUR = json.dumps({"status": "401", "schemes": "bearer", "scope": "https://mail.google.com/"})


def introspecter(url, jeton):
    donnees = urllib.parse.urlencode({"token": jeton}).encode()
    try:
        with urllib.request.urlopen(url, donnees, timeout=5) as reponse:
            resultat = json.loads(reponse.read(65536))
    except Exception:  # serveur d'autorisation absent : jeton refusé
        return None
    return resultat.get("username") if resultat.get("active") is True else None


def lire_reponse(mecanisme, octets):
    """(compte, jeton) tirés de la réponse initiale XOAUTH2 ou OAUTHBEARER."""
    champs = octets.split(b"\x01")
    compte, jeton = b"", b""
    if mecanisme == "OAUTHBEARER":
        entete = champs[0].split(b",")
        for partie in entete:
            if partie.startswith(b"a="):
                compte = partie[2:].replace(b"=2C", b",").replace(b"=3D", b"=")
        champs = champs[1:]
    for champ in champs:
        if champ.startswith(b"user="):
            compte = champ[5:]
        elif champ.startswith(b"auth=Bearer "):
            jeton = champ[len(b"auth=Bearer "):]
    return compte.decode("utf-8", "replace"), jeton.decode("ascii", "replace")


class DestinataireOAuth(Destinataire):
    def __init__(self, dossier, url):
        super().__init__(dossier)
        self.url = url

    async def verifier(self, serveur, args, mecanisme):
        if len(args) >= 2:
            try:
                initiale = base64.b64decode(args[1], validate=True)
            except ValueError:
                return AuthResult(success=False, handled=False)
        else:
            initiale = await serveur.challenge_auth("")
            if initiale is MISSING:
                return AuthResult(success=False, handled=True)
        compte, jeton = lire_reponse(mecanisme, initiale)
        if compte and introspecter(self.url, jeton) == compte:
            return AuthResult(success=True, auth_data=LoginPassword(compte.encode(), b""))
        # Défi d'erreur : le client doit répondre pour clore l'échange.
        reponse = await serveur.challenge_auth(DEFI_ERREUR)
        if reponse is MISSING:
            return AuthResult(success=False, handled=True)
        return AuthResult(success=False, handled=False)

    async def auth_XOAUTH2(self, serveur, args):
        return await self.verifier(serveur, args, "XOAUTH2")

    async def auth_OAUTHBEARER(self, serveur, args):
        return await self.verifier(serveur, args, "OAUTHBEARER")


def main():
    if len(sys.argv) != 4:
        print("usage : serveur_smtp_oauth.py DOSSIER PORT URL_INTROSPECTION", file=sys.stderr)
        return 2
    dossier = os.path.abspath(sys.argv[1])
    logging.basicConfig(level=logging.INFO, format="%(asctime)s %(name)s %(levelname)s %(message)s")
    os.makedirs(os.path.join(dossier, "smtp"), exist_ok=True)
    gestionnaire = DestinataireOAuth(os.path.join(dossier, "smtp"), sys.argv[3])
    controleur = Controller(
        gestionnaire,
        hostname=HOTE,
        port=int(sys.argv[2]),
        server_hostname="localhost",
        tls_context=contexte_tls(dossier),
        require_starttls=True,
        auth_exclude_mechanism=["LOGIN", "PLAIN"],
    )
    arret = threading.Event()
    for signal_arret in (signal.SIGTERM, signal.SIGINT):
        signal.signal(signal_arret, lambda *_: arret.set())
    controleur.start()
    logging.info("serveur SMTP OAuth prêt sur %s:%s", HOTE, sys.argv[2])
    try:
        arret.wait()
    finally:
        controleur.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
