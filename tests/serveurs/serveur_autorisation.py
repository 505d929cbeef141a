#!/usr/bin/python3
"""Serveur d'autorisation OAuth 2.0 des tests d'intégration de Tessaron.

  /usr/bin/python3 serveur_autorisation.py DOSSIER PORT

Écoute sur 127.0.0.1:PORT (HTTP) :
  GET  /authorize   flux « authorization code » avec PKCE (S256 obligatoire) : consentement
                    immédiat, redirection vers redirect_uri avec code et state. Le compte
                    autorisé est login_hint (sinon « alice »).
  POST /token       grant_type=authorization_code (vérifie le code, redirect_uri, client_id
                    et code_verifier) ou refresh_token ; rend access_token, refresh_token,
                    expires_in et un id_token dont la charge porte l'adresse du compte.
  POST /introspect  token=... -> {"active": true, "username": compte} ou {"active": false}
                    (appelé par Dovecot et par le serveur SMTP d'essai).
Commandes d'essai :
  POST /essai/expirer?compte=C    les jetons d'accès du compte expirent ;
  POST /essai/revoquer?compte=C   ses jetons (accès et rafraîchissement) sont révoqués ;
  POST /essai/tourner?compte=C    chaque renouvellement du compte rend un nouveau jeton de
                                  rafraîchissement et révoque celui qu'il a reçu ;
  POST /essai/duree?secondes=N    durée de vie des jetons d'accès émis ensuite ;
  POST /essai/mode?valeur=M       comportement hostile jusqu'au prochain mode « normal » :
        erreur (redirection avec error=access_denied), state (state qui ne correspond pas),
        autreport (redirection vers un autre port), nonjson (réponse de jeton illisible),
        enorme (réponse de jeton de 10 Mo), muet (/token ne répond jamais) ;
  GET  /essai/journal?compte=C    requêtes reçues (JSON), pour ce compte ou toutes.
Chaque requête est aussi notée dans DOSSIER/autorisation.log. S'arrête sur SIGTERM ou SIGINT.
"""

import base64
import hashlib
import json
import os
import secrets
import signal
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

HOTE = "127.0.0.1"
TAILLE_MAX_CORPS = 64 * 1024


class Etat:
    def __init__(self, dossier):
        self.verrou = threading.Lock()
        self.codes = {}  # code -> (compte, client_id, redirect_uri, challenge)
        self.acces = {}  # jeton -> (compte, échéance)
        self.rafraichissement = {}  # jeton -> compte
        self.revoques = {}  # jeton de rafraîchissement révoqué -> compte (pour le journal)
        self.duree = 3600
        self.tournants = set()  # comptes dont les jetons de rafraîchissement tournent
        self.mode = "normal"
        self.journal = []
        self.fichier_journal = os.path.join(dossier, "autorisation.log")
        self.arret = threading.Event()

    def noter(self, entree):
        with self.verrou:
            self.journal.append(entree)
        with open(self.fichier_journal, "a", encoding="utf-8") as f:
            f.write(json.dumps(entree) + "\n")

    def emettre(self, compte, avec_rafraichissement):
        acces = "acces-" + secrets.token_urlsafe(24)
        with self.verrou:
            self.acces[acces] = (compte, time.time() + self.duree)
            reponse = {"access_token": acces, "token_type": "Bearer", "expires_in": self.duree}
            if avec_rafraichissement:
                rafraichissement = "rafr-" + secrets.token_urlsafe(24)
                self.rafraichissement[rafraichissement] = compte
                reponse["refresh_token"] = rafraichissement
        charge = base64.urlsafe_b64encode(json.dumps({"email": compte}).encode()).rstrip(b"=").decode()
        reponse["id_token"] = "e30." + charge + ".signature"
        return reponse


def b64url_sha256(texte):
    return base64.urlsafe_b64encode(hashlib.sha256(texte.encode()).digest()).rstrip(b"=").decode()


class Gestionnaire(BaseHTTPRequestHandler):
    etat = None  # Etat, posé au démarrage
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def repondre(self, code, corps, type_contenu="application/json", entetes=None):
        donnees = corps if isinstance(corps, bytes) else json.dumps(corps).encode()
        self.send_response(code)
        self.send_header("Content-Type", type_contenu)
        self.send_header("Content-Length", str(len(donnees)))
        self.send_header("Cache-Control", "no-store")
        for nom, valeur in (entetes or {}).items():
            self.send_header(nom, valeur)
        self.end_headers()
        self.wfile.write(donnees)

    def rediriger(self, adresse):
        self.send_response(302)
        self.send_header("Location", adresse)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def formulaire(self):
        longueur = int(self.headers.get("Content-Length") or 0)
        if longueur > TAILLE_MAX_CORPS:
            return None
        corps = self.rfile.read(longueur).decode("utf-8", "replace")
        return {k: v[0] for k, v in urllib.parse.parse_qs(corps, keep_blank_values=True).items()}

    def do_GET(self):
        adresse = urllib.parse.urlsplit(self.path)
        parametres = {k: v[0] for k, v in urllib.parse.parse_qs(adresse.query).items()}
        if adresse.path == "/authorize":
            return self.autoriser(parametres)
        if adresse.path == "/essai/journal":
            compte = parametres.get("compte")
            with self.etat.verrou:
                lignes = [e for e in self.etat.journal if compte is None or e.get("compte") == compte]
            return self.repondre(200, lignes)
        self.repondre(404, {"error": "not_found"})

    def do_POST(self):
        adresse = urllib.parse.urlsplit(self.path)
        parametres = {k: v[0] for k, v in urllib.parse.parse_qs(adresse.query).items()}
        if adresse.path.startswith("/essai/"):
            self.formulaire()
            return self.commande(adresse.path[len("/essai/"):], parametres)
        formulaire = self.formulaire()
        if formulaire is None:
            return self.repondre(413, {"error": "invalid_request"})
        if adresse.path == "/token":
            return self.jeton(formulaire)
        if adresse.path == "/introspect":
            return self.introspecter(formulaire)
        self.repondre(404, {"error": "not_found"})

    def autoriser(self, p):
        etat = self.etat
        compte = p.get("login_hint") or "alice"
        etat.noter({"requete": "authorize", "compte": compte, "client_id": p.get("client_id"),
                    "scope": p.get("scope"), "methode": p.get("code_challenge_method")})
        retour = p.get("redirect_uri", "")
        if (p.get("response_type") != "code" or p.get("code_challenge_method") != "S256"
                or not p.get("code_challenge") or not retour.startswith("http://127.0.0.1:")):
            return self.repondre(400, {"error": "invalid_request"})
        if etat.mode == "erreur":
            return self.rediriger(retour + "?" + urllib.parse.urlencode(
                {"error": "access_denied", "error_description": "refus", "state": p.get("state", "")}))
        code = "code-" + secrets.token_urlsafe(16)
        with etat.verrou:
            etat.codes[code] = (compte, p.get("client_id"), retour, p["code_challenge"])
        state = p.get("state", "")
        if etat.mode == "state":
            state = "autre-" + state
        if etat.mode == "autreport":
            partie = urllib.parse.urlsplit(retour)
            retour = partie._replace(netloc="127.0.0.1:%d" % (partie.port % 60000 + 1)).geturl()
        self.rediriger(retour + "?" + urllib.parse.urlencode({"code": code, "state": state}))

    def jeton(self, f):
        etat = self.etat
        type_demande = f.get("grant_type")
        if etat.mode == "muet":
            etat.noter({"requete": "token", "grant_type": type_demande, "compte": None})
            etat.arret.wait(600)
            return
        if etat.mode == "nonjson":
            return self.repondre(200, b"<html>pas du json</html>", "text/html")
        if etat.mode == "enorme":
            return self.repondre(200, b'{"access_token": "' + b"a" * (10 * 1024 * 1024) + b'"}')
        if type_demande == "authorization_code":
            with etat.verrou:
                trouve = etat.codes.pop(f.get("code", ""), None)
            compte = trouve[0] if trouve else None
            etat.noter({"requete": "token", "grant_type": type_demande, "compte": compte})
            if (not trouve or trouve[1] != f.get("client_id") or trouve[2] != f.get("redirect_uri")
                    or b64url_sha256(f.get("code_verifier", "")) != trouve[3]):
                return self.repondre(400, {"error": "invalid_grant"})
            return self.repondre(200, etat.emettre(compte, True))
        if type_demande == "refresh_token":
            with etat.verrou:
                compte = etat.rafraichissement.get(f.get("refresh_token", ""))
                note = compte or etat.revoques.get(f.get("refresh_token", ""))
            etat.noter({"requete": "token", "grant_type": type_demande, "compte": note})
            if compte is None:
                return self.repondre(400, {"error": "invalid_grant", "error_description": "revoque"})
            tourne = compte in etat.tournants
            if tourne:
                with etat.verrou:
                    ancien = f.get("refresh_token", "")
                    etat.rafraichissement.pop(ancien, None)
                    etat.revoques[ancien] = compte
            return self.repondre(200, etat.emettre(compte, tourne))
        self.repondre(400, {"error": "unsupported_grant_type"})

    def introspecter(self, f):
        etat = self.etat
        with etat.verrou:
            compte, echeance = etat.acces.get(f.get("token", ""), (None, 0))
        actif = compte is not None and echeance > time.time()
        etat.noter({"requete": "introspect", "compte": compte, "actif": actif})
        self.repondre(200, {"active": True, "username": compte} if actif else {"active": False})

    def commande(self, nom, p):
        etat = self.etat
        compte = p.get("compte")
        with etat.verrou:
            if nom == "expirer":
                for jeton, (c, _) in list(etat.acces.items()):
                    if c == compte:
                        etat.acces[jeton] = (c, 0)
            elif nom == "revoquer":
                etat.acces = {j: v for j, v in etat.acces.items() if v[0] != compte}
                etat.revoques.update({j: c for j, c in etat.rafraichissement.items() if c == compte})
                etat.rafraichissement = {j: c for j, c in etat.rafraichissement.items() if c != compte}
            elif nom == "tourner":
                etat.tournants.add(compte)
            elif nom == "duree":
                etat.duree = int(p.get("secondes", "3600"))
            elif nom == "mode":
                etat.mode = p.get("valeur", "normal")
            else:
                return self.repondre(404, {"error": "not_found"})
        self.repondre(200, {"ok": True})


def main():
    if len(sys.argv) != 3:
        print("usage : serveur_autorisation.py DOSSIER PORT", file=sys.stderr)
        return 2
    dossier = os.path.abspath(sys.argv[1])
    etat = Etat(dossier)
    Gestionnaire.etat = etat
    serveur = ThreadingHTTPServer((HOTE, int(sys.argv[2])), Gestionnaire)
    serveur.daemon_threads = True
    for signal_arret in (signal.SIGTERM, signal.SIGINT):
        signal.signal(signal_arret, lambda *_: threading.Thread(target=serveur.shutdown).start())
    print("serveur d'autorisation prêt sur %s:%s" % (HOTE, sys.argv[2]), flush=True)
    serveur.serve_forever()
    etat.arret.set()
    return 0


if __name__ == "__main__":
    sys.exit(main())
